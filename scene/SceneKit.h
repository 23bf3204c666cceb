// Small builders for the scene: UI boxes and labels, world sprites, and common animation clips.
#pragma once

#include <string>

#include "platform/Scene.h"

namespace scenekit {

// The sand palette: colour numbers 0 to 6; 3 to 6 are yellow, pink, cyan and orange.
std::vector<Color> Palette();

// A UI object with an image (a rounded panel when `picture` is null) at a layout position.
SceneObject& UiBox(Scene& scene, SceneObject* parent, const std::string& name, Vector2 position, Vector2 size,
                   Color color, float cornerRadius = 0.0f, PictureRef picture = nullptr);
// A UI object with a text label.
TextLabel& UiText(Scene& scene, SceneObject* parent, const std::string& name, Vector2 position,
                  const std::string& text, float fontSize, Color color, bool bold = false);
// A world object with a sprite view.
SpriteView& Sprite(Scene& scene, SceneObject* parent, const std::string& name, Vector3 position, Vector2 size,
                   Color color, int drawOrder, PictureRef picture = nullptr);

// A clip that runs `length` seconds doing nothing but leaving its state at the end.
AnimationClipRef Clip(std::string name, float length, bool realTime = false,
                      std::function<void(SceneObject&, float)> sample = {});

}  // namespace scenekit
