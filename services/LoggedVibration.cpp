/*
 * Counts and logs each pop before the optional device runs, whether or not Init was called.
 */
#include "services/LoggedVibration.h"

#include "platform/Scene.h"

#include <utility>

namespace {
constexpr int kPopMilliseconds = 50;
}

LoggedVibration::LoggedVibration(Logger& log, std::function<void(int)> device) : log_(log), device_(std::move(device)) {}

void LoggedVibration::Init() {
    initialised_ = true;
    log_.Info("Vibration service initialised");
}

void LoggedVibration::VibratePop() {
    ++pops_;
    log_.Info("Vibrate: pop");
    // Calling an empty std::function would throw std::bad_function_call.
    if (device_) device_(kPopMilliseconds);
}
