// Vibration on a desktop, which has no rumble: each call is written to the log and pops are counted.
#pragma once

#include "platform/Vibration.h"

class Logger;

class LoggedVibration final : public VibrationService {
public:
    explicit LoggedVibration(Logger& log);  // `log` must outlive this object

    void Init() override;
    void VibratePop() override;

    bool Initialised() const { return initialised_; }
    int PopCount() const { return pops_; }

private:
    Logger& log_;
    bool initialised_ = false;
    int pops_ = 0;
};
