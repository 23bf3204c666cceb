// An on-screen button: the name of the handler it is bound to and what pressing it does.
//
// The scene builder attaches one to every button object and binds `onPress` to the handler's
// method (`handler` is that method's name, "RestartButtonPressed" for instance). Whatever presses
// buttons - a tap or a click in the window, a scripted `press`, the bot - calls `onPress` only while
// `Shown()` holds, between or at the start of a frame, never in the middle of one.
#pragma once

#include <functional>
#include <string>

#include "engine/SceneObject.h"

class Button : public ComponentOf<Button> {
public:
    std::string handler;
    std::function<void()> onPress;

    // A button can be pressed only while its object is active in the hierarchy.
    bool Shown() const { return HasObject() && !Object().IsDestroyed() && Object().ActiveInHierarchy(); }
};
