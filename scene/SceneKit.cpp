#include "scene/SceneKit.h"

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

SceneObject& UiBox(Scene& scene, SceneObject* parent, const std::string& name, Vector2 position, Vector2 size,
                   Color color, float cornerRadius, PictureRef picture) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& img = o.AddComponent<UiImage>();
    img.size = size;
    img.color = color;
    img.cornerRadius = cornerRadius;
    img.picture = std::move(picture);
    return o;
}

TextLabel& UiText(Scene& scene, SceneObject* parent, const std::string& name, Vector2 position,
                  const std::string& text, float fontSize, Color color, bool bold) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& label = o.AddComponent<TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    return label;
}

SpriteView& Sprite(Scene& scene, SceneObject* parent, const std::string& name, Vector3 position, Vector2 size,
                   Color color, int drawOrder, PictureRef picture) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLocalPosition(position);
    auto& view = o.AddComponent<SpriteView>();
    view.size = size;
    view.color = color;
    view.drawOrder = drawOrder;
    view.picture = std::move(picture);
    return view;
}

AnimationClipRef Clip(std::string name, float length, bool realTime, std::function<void(SceneObject&, float)> sample) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->realTime = realTime;
    clip->sample = std::move(sample);
    return clip;
}

}  // namespace scenekit
