#include "Scripts/CameraShake.h"

#include <algorithm>

#include "platform/Preferences.h"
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
        // The glide back runs on real time like the shake: a screen that stops the game (a
        // milestone, an ad) must not leave the board and the walls shifted off the screen.
        const float t = std::clamp(Time().UnscaledDeltaTime() * lerpSpeed, 0.0f, 1.0f);
        const Vector3 p = cameraTransform->LocalPosition();
        cameraTransform->SetLocalPosition(p + (originalPos - p) * t);
    }
}

void CameraShake::TriggerShake() {
    if (Prefs().HasKey(reduceMotionKey) && Prefs().GetInt(reduceMotionKey) == 1) return;
    currentShakeDuration = shakeDuration;
}
