#include "Scripts/CameraShake.h"

#include <algorithm>

#include "platform/Random.h"

void CameraShake::OnCreate() {
    if (!cameraTransform) cameraTransform = &Object();
}

void CameraShake::OnEnable() { originalPos = cameraTransform->LocalPosition(); }

void CameraShake::OnFrameTick() {
    if (currentShakeDuration > 0.0f) {
        cameraTransform->SetLocalPosition(originalPos + GetScene().Random().InsideUnitSphere() * shakeAmount);
        currentShakeDuration -= Time().UnscaledDeltaTime() * decreaseFactor;
    } else {
        // The glide back runs on game time, so a stopped game leaves the camera where it was.
        const float t = std::clamp(Time().DeltaTime() * lerpSpeed, 0.0f, 1.0f);
        const Vector3 p = cameraTransform->LocalPosition();
        cameraTransform->SetLocalPosition(p + (originalPos - p) * t);
    }
}

void CameraShake::TriggerShake() { currentShakeDuration = shakeDuration; }
