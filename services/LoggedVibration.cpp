/*
 * Init only sets a flag and logs; a pop counts whether or not it ran.
 */
#include "services/LoggedVibration.h"

#include "platform/Scene.h"

LoggedVibration::LoggedVibration(Logger& log) : log_(log) {}

void LoggedVibration::Init() {
    initialised_ = true;
    log_.Info("Vibration service initialised");
}

void LoggedVibration::VibratePop() {
    ++pops_;
    log_.Info("Vibrate: pop");
}
