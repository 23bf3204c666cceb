// The scene's own kit for interface objects, for a service that shows a screen of its own over the
// game (the local stand-ins for the ads, the permission prompt and the store's review dialog): the
// same boxes, labels and buttons the game's screens are made of. The scene provides it; the service
// names what it wants and where.
#pragma once

#include <functional>
#include <string>

#include "platform/Types.h"

class SceneObject;
class TextLabel;

class UiBuilder {
public:
    virtual ~UiBuilder() = default;
    // An object with an image at a layout position: a panel rounded by `cornerRadius`.
    virtual SceneObject& Box(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                             float cornerRadius) = 0;
    // An object with a text label, centred on its position.
    virtual TextLabel& Text(SceneObject* parent, const std::string& name, Vector2 position, const std::string& text,
                            float fontSize, Color color, bool bold) = 0;
    // A rounded button with a bold caption ("<name>Label"): a tap on it, or a press by `handler`,
    // calls `onPress`.
    virtual SceneObject& Pill(SceneObject* parent, const std::string& name, Vector2 position, Vector2 size, Color color,
                              const std::string& caption, std::string handler, std::function<void()> onPress) = 0;
    // Makes `object` take taps. Without a handler and an action it only swallows them, so that
    // nothing under a covering screen is pressed through it.
    virtual void Bind(SceneObject& object, std::string handler, std::function<void()> onPress) = 0;
};
