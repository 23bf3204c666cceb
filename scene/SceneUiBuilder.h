// The scene's interface kit (scene/SceneKit.h) behind the services' UiBuilder.
#pragma once

#include "platform/UiBuilder.h"
#include "scene/SceneKit.h"

// Lets code that knows only UiBuilder make interface objects in one scene, without depending on
// the scene kit.
class SceneUiBuilder : public UiBuilder {
public:
    // The order is left at its default, kHudOrder, so these objects draw below the screens'
    // backdrops and cards.
    explicit SceneUiBuilder(Scene& scene) : ui_{scene} {}

    SceneObject& Box(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                     float cornerRadius) override;
    TextLabel& Text(SceneObject* parent, const std::string& name, Vector2 position, const std::string& text, float fontSize,
                    Color color, bool bold) override;
    SceneObject& Pill(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                      const std::string& caption, std::string handler, std::function<void()> onPress) override;
    void Bind(SceneObject& object, std::string handler, std::function<void()> onPress) override;

private:
    // Holds a reference to the scene, which must outlive this builder.
    scenekit::Ui ui_;
};
