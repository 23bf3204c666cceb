/*
 * Matches buttons by the handler name they are bound to, walking the scene's objects, and tells a
 * button that can be pressed now from one that merely exists.
 */
#include "app/Buttons.h"

#include "app/StateDump.h"
#include "platform/Button.h"
#include "platform/Scene.h"

Button* FindShownButton(const Scene& scene, std::string_view handler) {
    Button* found = nullptr;
    scene.ForEachObject([&](SceneObject& o) {
        // The walk has no early exit here, so later objects are skipped by hand to keep the first
        // match.
        if (found) return;
        // A button on a screen parked off the screen is active but out of every finger's reach.
        if (auto* b = o.GetComponent<Button>();
            b && b->handler == handler && b->Shown() && b->onPress && ShownToPlayer(o, scene.GetScreen()))
            found = b;
    });
    return found;
}

bool HasButtonFor(const Scene& scene, std::string_view handler) {
    bool any = false;
    scene.ForEachObject([&](SceneObject& o) {
        if (auto* b = o.GetComponent<Button>(); b && b->handler == handler) any = true;
    });
    return any;
}

std::string WhyNotPressable(const Scene& scene, std::string_view handler) {
    if (FindShownButton(scene, handler)) return {};
    // Tested second, so the last message is reached only when a binding exists.
    if (!HasButtonFor(scene, handler)) return "no button is bound to " + std::string(handler);
    return "the button bound to " + std::string(handler) + " is not shown";
}
