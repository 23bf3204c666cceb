#include "engine/ButtonRouter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/TouchQueue.h"
#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/UiLayout.h"

namespace {

// Components by type key: the listing walk passes every grain, and a failed GetComponent would try
// a dynamic_cast on each of their components.
template <class T>
T* Find(const SceneObject& o) {
    static const void* const key = TypeKeyOf<T>();
    for (const auto& c : o.Components())
        if (c->TypeKey() == key) return static_cast<T*>(c.get());
    return nullptr;
}

// Where an image of the interface lies on the game screen, fitted as every painter fits it: its
// centre and half extent in pixels.
ButtonRouter::Box BoxOfItem(const DrawList::UiEntry& item, const Screen& screen) {
    const CanvasFit fit = CanvasFit::Of(item.referenceSize, static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    const Vector2 half = fit.HalfExtent(item.image->size, item.scale);
    return ButtonRouter::Box{fit.ToScreen(item.position), {std::fabs(half.x), std::fabs(half.y)}};
}

}  // namespace

const std::vector<Button*>& ButtonRouter::Listed() const {
    if (listedAt_ != engine_.ButtonChanges()) {
        listed_.clear();
        engine_.ForEachObject([&](SceneObject& o) {
            if (auto* b = Find<Button>(o)) listed_.push_back(b);
        });
        listedAt_ = engine_.ButtonChanges();
    }
    return listed_;
}

Button* ButtonRouter::ButtonAt(Vector2 screen) const {
    const Screen& s = engine_.GetScreen();
    // While screens cover the board, a tap reaches only the one on top: nothing under it is
    // pressed through it.
    const int top = engine_.Overlays().TopLayer();
    Button* hit = nullptr;
    // A button's face takes the tap whether or not it shows (a hidden or faded image still does).
    for (const DrawList::UiEntry* face : engine_.ButtonFaces()) {
        if (!face->button->onPress) continue;
        if (top > 0 && face->layer != top) continue;
        const Box box = BoxOfItem(*face, s);
        // Later in drawing order is drawn on top, so the last hit is the one the player sees.
        if (std::fabs(screen.x - box.centre.x) <= box.half.x && std::fabs(screen.y - box.centre.y) <= box.half.y) hit = face->button;
    }
    return hit;
}

Button* ButtonRouter::FindShown(std::string_view handler) const {
    for (Button* b : Listed())
        if (b->handler == handler && Reachable(*b)) return b;
    return nullptr;
}

std::optional<ButtonRouter::Box> ButtonRouter::BoxOf(const Button& button) const {
    for (const DrawList::UiEntry* face : engine_.ButtonFaces())
        if (face->button == &button) return BoxOfItem(*face, engine_.GetScreen());
    return std::nullopt;
}

bool ButtonRouter::Reachable(const Button& button) const {
    if (!button.Shown() || !button.onPress) return false;
    // A screen that rests parked below the screen keeps its buttons active, yet no finger can reach
    // them, and neither can a press by name. A button without a face on a canvas counts as on screen.
    const auto box = BoxOf(button);
    if (!box) return true;
    const float w = static_cast<float>(engine_.GetScreen().Width()), h = static_cast<float>(engine_.GetScreen().Height());
    const Vector2 c = box->centre, half = box->half;
    return c.x + half.x >= 0.0f && c.x - half.x <= w && c.y + half.y >= 0.0f && c.y - half.y <= h;
}

std::vector<Button*> ButtonRouter::All() const { return Listed(); }

bool ButtonRouter::HasButtonFor(std::string_view handler) const {
    const auto& all = Listed();
    return std::any_of(all.begin(), all.end(), [&](const Button* b) { return b->handler == handler; });
}

std::string ButtonRouter::WhyNotPressable(std::string_view handler) const {
    if (HasButtonFor(handler)) {
        const auto& all = Listed();
        for (const OverlayStack::PressRefusal& refusal : engine_.Overlays().PressRefusals()) {
            const auto inScreen = [&](const Button* b) {
                if (b->handler != handler) return false;
                for (const SceneObject* o = &b->Object(); o; o = o->Parent())
                    if (o == refusal.screen) return true;
                return false;
            };
            if (std::any_of(all.begin(), all.end(), inScreen)) continue;
            if (std::string why = refusal.reason(); !why.empty()) return why;
        }
    }
    if (FindShown(handler)) return {};
    if (!HasButtonFor(handler)) return "no button is bound to " + std::string(handler);
    return "the button bound to " + std::string(handler) + " is not shown";
}

void ButtonRouter::PressDue(const TouchQueue& touches) {
    for (int i = 0; i < touches.TouchCount(); ++i) {
        const Touch& t = touches.GetTouch(i);
        if (t.phase == TouchPhase::Began) {
            if (Button* b = ButtonAt(t.position)) downOn_[t.fingerId] = b->handler;
            else downOn_.erase(t.fingerId);
            continue;
        }
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) continue;
        auto it = downOn_.find(t.fingerId);
        if (it == downOn_.end()) continue;
        const std::string handler = std::move(it->second);
        downOn_.erase(it);
        if (t.phase == TouchPhase::Canceled) continue;
        // Looked up where the finger left, after any press before it in this frame changed the screen.
        Button* b = ButtonAt(t.position);
        if (b && b->handler == handler && b->Shown()) b->onPress();
    }
    // Presses asked for during a press wait for the next frame, as a tap would.
    const std::vector<std::string> due = std::exchange(queued_, {});
    for (const std::string& handler : due)
        if (Button* b = FindShown(handler)) b->onPress();
    const std::vector<std::vector<std::string>> taps = std::exchange(taps_, {});
    for (const auto& handlers : taps) {
        Button* chosen = nullptr;
        for (const std::string& handler : handlers) {
            for (Button* b : Listed())
                if (b->handler == handler && Reachable(*b) && TappableAtCentre(*b)) {
                    chosen = b;
                    break;
                }
            if (chosen) break;
        }
        if (chosen) chosen->onPress();
    }
}

bool ButtonRouter::TappableAtCentre(const Button& button) const {
    const auto box = BoxOf(button);
    return box && ButtonAt(box->centre) == &button;
}
