#include "engine/EngineClock.h"

#include <algorithm>

double EngineClock::BeginFrame(double realStep) {
    ++frame_;
    // Not `clamp`: a NaN from a broken clock counts as no time at all.
    realStep = realStep > 0.0 ? std::min(realStep, kLongestFrame) : 0.0;
    unscaledDeltaTime_ = static_cast<float>(realStep);
    realTime_ += realStep;
    const double gameStep = realStep * static_cast<double>(timeScale_);
    deltaTime_ = static_cast<float>(gameStep);
    gameTime_ += gameStep;
    return gameStep;
}

void EngineClock::Reset() { *this = EngineClock{}; }
