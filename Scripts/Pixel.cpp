/*
 * Stores a grain's colour number and tints its sprite, using one random shade for both looks.
 */
#include "Scripts/Pixel.h"

#include "engine/ColorBlindLook.h"
#include "platform/Random.h"

void Pixel::SetPixelColor(int colorNum_, Color color, Color colorBlindColor) {
    colorNum = colorNum_;
    // Drawn before the view is looked up, so a grain without a SpriteView still uses up a random
    // number.
    const int k = GetScene().Random().Range(0, 10);
    const float shade = k == 1 ? 0.8f : k == 0 ? 0.9f : 1.0f;
    const auto shaded = [shade](Color c) { return Color{c.r * shade, c.g * shade, c.b * shade, c.a}; };
    if (auto* view = Object().GetComponent<SpriteView>()) {
        view->SetColor(shaded(color));
        view->SetPatternColor(shaded(colorBlindColor));
        view->SetPattern(colorNum >= 0 && colorNum < colorblind::kPatternCount ? colorNum : -1);
    }
}
