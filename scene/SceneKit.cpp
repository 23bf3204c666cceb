/*
 * Builds scene objects from a few shared makers. The world side goes through Sprite, which Plate
 * calls for all of its parts; the interface side goes through Ui::Box and Ui::Text, which Icon and
 * Pill combine, all drawing at the maker's order. Ui::Pill only makes the look: an object answers
 * presses once BindButton has been called on it.
 */
#include "scene/SceneKit.h"

#include <algorithm>

#include "engine/Button.h"
#include "scene/Pictures.h"

namespace scenekit {

std::vector<Color> Palette() {
    return {
        Color::Hex(0xE8505B),  // 0 coral red
        Color::Hex(0x3D7DD8),  // 1 blue
        Color::Hex(0x43B96E),  // 2 green
        Color::Hex(0xF6C945),  // 3 yellow
        Color::Hex(0xF27BBD),  // 4 pink
        Color::Hex(0x38D0E0),  // 5 cyan
        Color::Hex(0xF28C28),  // 6 orange
    };
}

// Entry n stands in for entry n of Palette(), so the two lists have to keep the same length and
// order.
std::vector<Color> ColorBlindPalette() {
    return {
        Color::Hex(0xD40F3B),  // 0 crimson
        Color::Hex(0x7657FF),  // 1 violet blue
        Color::Hex(0x5BAD88),  // 2 sea green
        Color::Hex(0xFFEB00),  // 3 yellow
        Color::Hex(0x9C599A),  // 4 plum
        Color::Hex(0x55FFFF),  // 5 cyan
        Color::Hex(0xFF9E4E),  // 6 orange
    };
}

// Returns the view rather than its object, so that a caller can go on adjusting the drawing.
SpriteView& Sprite(Scene& scene, SceneObject* parent, const std::string& name, Vector3 position, Vector2 size,
                   Color color, int drawOrder, PictureRef picture) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& view = o.AddComponent<SpriteView>();
    view.SetSize(size);
    view.SetColor(color);
    view.SetDrawOrder(drawOrder);
    view.SetPicture(std::move(picture));
    return view;
}

SceneObject& Plate(Scene& scene, SceneObject* parent, const std::string& name, Vector2 centre, Vector2 size, float radius,
                   Color color, int drawOrder) {
    const auto& corner = pictures::GameIcons().corner;
    SceneObject& plate = scene.CreateObject(name, parent);
    plate.SetLocalPosition(centre);
    // Limited to half the shorter side, or the strips and the body would get negative sizes: a 100
    // by 60 plate asked for radius 50 gets 30, and its side strips shrink to no height.
    const float r = std::min({radius, size.x * 0.5f, size.y * 0.5f});
    // Centres of the edge pieces, which are r wide. For 100 by 60 with r 20, hx is 40 and hy is
    // 20: the body spans x -30 to 30, the strips fill -50 to -30 and 30 to 50, and the corners sit
    // above and below them. Pieces meet without overlapping, so a translucent colour stays even.
    const float hx = size.x * 0.5f - r * 0.5f, hy = size.y * 0.5f - r * 0.5f;
    Sprite(scene, &plate, "Body", {0, 0}, {size.x - 2 * r, size.y}, color, drawOrder);
    Sprite(scene, &plate, "Left", {-hx, 0}, {r, size.y - 2 * r}, color, drawOrder);
    Sprite(scene, &plate, "Right", {hx, 0}, {r, size.y - 2 * r}, color, drawOrder);
    // Same order as Icons::corner, with y up: top-left, top-right, bottom-left, bottom-right.
    const Vector3 at[4] = {{-hx, hy}, {hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (int k = 0; k < 4; ++k) Sprite(scene, &plate, "Corner" + std::to_string(k), at[k], {r, r}, color, drawOrder, corner[k]);
    return plate;
}

SceneObject& Ui::Box(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                     float cornerRadius, PictureRef picture) const {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& img = o.AddComponent<UiImage>();
    img.size = size;
    img.color = color;
    img.cornerRadius = cornerRadius;
    img.picture = std::move(picture);
    img.drawOrder = order;
    return o;
}

TextLabel& Ui::Text(SceneObject* parent, const std::string& name, Vector2 position, const std::string& text,
                    float fontSize, Color color, bool bold, TextAlign align) const {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& label = o.AddComponent<TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    label.align = align;
    label.drawOrder = order;
    return label;
}

SceneObject& Ui::Icon(SceneObject* parent, const std::string& name, Vector2 position, float size, const PictureRef& picture,
                      Color color) const {
    return Box(parent, name, position, {size, size}, color, 0.0f, picture);
}

SceneObject& Ui::Pill(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                      const std::string& text, const PictureRef& icon, float face) const {
    SceneObject& b = Box(parent, name, position, size, color, size.y * 0.5f);
    // Caption and icon scale with h, while the box and its round ends keep the full size. A pill
    // 440 by 128 with face 104 gets an icon 57.2 wide centred at x -162.8, and text of size 37.44
    // moved 30 right to make room.
    const float h = face > 0.0f ? face : size.y;
    const float textX = icon ? 30.0f : 0.0f;
    if (icon) Icon(&b, name + "Icon", {-size.x * 0.5f + h * 0.55f, 0}, h * 0.55f, icon);
    Text(&b, name + "Label", {textX, 0}, text, h * 0.36f, kPaper, true);
    return b;
}

void BindButton(SceneObject& o, std::string handler, std::function<void()> onPress) {
    auto& button = o.AddComponent<Button>();
    button.handler = std::move(handler);
    button.onPress = std::move(onPress);
}

// With an empty `sample` the clip only takes up its time, as the Cut entrance uses it. The samples
// in ScreenKit read their float as the share of the clip played, 1 at the end, not as seconds.
AnimationClipRef Clip(std::string name, float length, ClipTime time, std::function<void(SceneObject&, float)> sample) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->time = time;
    clip->sample = std::move(sample);
    return clip;
}

}  // namespace scenekit
