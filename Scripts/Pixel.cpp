#include "Scripts/Pixel.h"

#include "platform/Random.h"

void Pixel::SetPixelColor(int colorNum_, Color color) {
    colorNum = colorNum_;
    const int k = GetScene().Random().Range(0, 10);
    const float shade = k == 1 ? 0.8f : k == 0 ? 0.9f : 1.0f;
    color.r *= shade;
    color.g *= shade;
    color.b *= shade;
    if (auto* view = Object().GetComponent<SpriteView>()) view->color = color;
}
