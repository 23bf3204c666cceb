/*
 * Classifies the screen by its width-to-height ratio and shifts scene objects vertically for the
 * layouts that depend on it.
 */
#include "Scripts/TabletScreen.h"

#include <cmath>

#include "platform/FloatText.h"

// A 1536 x 2048 screen gives 0.75 and passes; 1080 x 1920 gives 0.5625, which is 0.1875 off, and
// fails. Zero height returns false before the division.
bool IsThreeByFour(const Screen& screen) {
    const float w = static_cast<float>(screen.Width());
    const float h = static_cast<float>(screen.Height());
    // In single precision 0.65 and 0.85 themselves land just outside the band.
    return h > 0.0f && std::fabs(w / h - 0.75f) < 0.1f;
}

bool IsThreeByFourScreen(Scene& scene) {
    const float w = static_cast<float>(scene.GetScreen().Width());
    const float h = static_cast<float>(scene.GetScreen().Height());
    scene.Log().Info("W = " + FloatText(w) + ",  H = " + FloatText(h));
    const bool threeByFour = IsThreeByFour(scene.GetScreen());
    if (threeByFour) scene.Log().Info("This device has an iPad-like 3:4 display ratio.");
    return threeByFour;
}

void MoveDown(SceneObject* object, float d) {
    if (!object) return;
    // The shift is relative, so repeated calls add up.
    const Vector3 p = object->LocalPosition();
    object->SetLocalPosition(Vector3{p.x, p.y - d, 0.0f});
}
