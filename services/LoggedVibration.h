// Vibration on a desktop, which has no rumble: each call is written to the log and pops are counted.
// A device that can vibrate (the browser's navigator.vibrate) is given as `device`, called with the
// pulse's length in milliseconds at each pop.
#pragma once

#include <functional>

#include "platform/Vibration.h"

class Logger;

class LoggedVibration final : public VibrationService {
public:
    // `log` must outlive this object.
    explicit LoggedVibration(Logger& log, std::function<void(int milliseconds)> device = {});

    void Init() override;
    void VibratePop() override;

    bool Initialised() const { return initialised_; }
    int PopCount() const { return pops_; }

private:
    Logger& log_;
    std::function<void(int)> device_;
    bool initialised_ = false;
    int pops_ = 0;
};
