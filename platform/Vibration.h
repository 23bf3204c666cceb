// The device's vibration service: initialise once, then short pops.
#pragma once

class VibrationService {
public:
    virtual ~VibrationService() = default;
    virtual void Init() = 0;
    // One short pulse (50 ms on a phone).
    virtual void VibratePop() = 0;
};
