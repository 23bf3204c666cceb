#include "engine/EngineClock.h"

double EngineClock::BeginFrame(double realStep) {
    ++frame_;
    if (realStep < 0.0) realStep = 0.0;
    unscaledDeltaTime_ = static_cast<float>(realStep);
    realTime_ += realStep;
    // A long stall (a breakpoint, a minimised window) must not replay seconds of game at once.
    const double capped = realStep > 1.0 / 3.0 ? 1.0 / 3.0 : realStep;
    const double gameStep = capped * static_cast<double>(timeScale_);
    deltaTime_ = static_cast<float>(gameStep);
    gameTime_ += gameStep;
    return gameStep;
}

void EngineClock::Reset() { *this = EngineClock{}; }
