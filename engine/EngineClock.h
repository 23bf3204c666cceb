// The engine's clocks: game time at the time scale, real time, the fixed step and the frame count.
#pragma once

#include "engine/SceneObject.h"

class EngineClock final : public Clock {
public:
    static constexpr float kFixedStep = 0.02f;
    // The longest a frame may count, seconds: a longer real step (a stall, a breakpoint, a
    // minimised window) moves real and game time by this much, so play does not jump ahead.
    static constexpr double kLongestFrame = 0.25;

    double GameTime() const override { return gameTime_; }
    double RealTime() const override { return realTime_; }
    long long FrameCount() const override { return frame_; }
    float DeltaTime() const override { return inFixedStep_ ? kFixedStep : deltaTime_; }
    float UnscaledDeltaTime() const override { return unscaledDeltaTime_; }
    float FixedDeltaTime() const override { return kFixedStep; }
    float TimeScale() const override { return timeScale_; }
    void SetTimeScale(float scale) override { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    int TargetFrameRate() const override { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }

    // Starts a frame that lasted `realStep` seconds (at most kLongestFrame counts); returns the game step.
    double BeginFrame(double realStep);
    void SetInFixedStep(bool inFixed) { inFixedStep_ = inFixed; }
    void Reset();

private:
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    long long frame_ = 0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    int targetFrameRate_ = -1;
    bool inFixedStep_ = false;
};
