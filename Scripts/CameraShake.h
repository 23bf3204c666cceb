// Shakes the camera for a moment when something forceful happens on the board, unless the player
// asked for less motion (the "ReduceMotionToggle" switch, 1 on; off until set).
#pragma once

#include <string>

#include "Scripts/PrefKeys.h"
#include "engine/SceneObject.h"

class CameraShake : public BehaviourOf<CameraShake> {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrameTick() override;
    // Restarts the countdown at the full duration; shakes do not add up. Nothing with reduced motion.
    void TriggerShake();
    bool Shaking() const { return currentShakeDuration > 0.0f; }

    SceneObject* cameraTransform = nullptr;  // the object moved; this object when left empty
    float shakeDuration = 0.5f;   // seconds
    float shakeAmount = 0.7f;     // world units
    float decreaseFactor = 1.0f;  // countdown rate per real second
    float lerpSpeed = 5.0f;       // per second of game time

private:
    Vector3 originalPos{};
    float currentShakeDuration = 0.0f;
    std::string reduceMotionKey = prefkeys::kReduceMotionToggle;
};
