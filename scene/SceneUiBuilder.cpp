/*
 * Forwards each call to the scene kit's Ui maker, so what services build looks like the rest of
 * the interface. Pill goes on through Bind, which makes its object pressable.
 */
#include "scene/SceneUiBuilder.h"

SceneObject& SceneUiBuilder::Box(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                                 float cornerRadius) {
    return ui_.Box(parent, name, position, size, color, cornerRadius);
}

TextLabel& SceneUiBuilder::Text(SceneObject* parent, const std::string& name, Vector2 position, const std::string& text,
                                float fontSize, Color color, bool bold) {
    return ui_.Text(parent, name, position, text, fontSize, color, bold);
}

SceneObject& SceneUiBuilder::Pill(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                                  const std::string& caption, std::string handler, std::function<void()> onPress) {
    // No icon is passed, so the caption stays centred.
    SceneObject& pill = ui_.Pill(parent, name, position, size, color, caption);
    Bind(pill, std::move(handler), std::move(onPress));
    return pill;
}

void SceneUiBuilder::Bind(SceneObject& object, std::string handler, std::function<void()> onPress) {
    // An empty callback becomes one that does nothing, because calling an empty std::function
    // throws.
    scenekit::BindButton(object, std::move(handler), onPress ? std::move(onPress) : [] {});
}
