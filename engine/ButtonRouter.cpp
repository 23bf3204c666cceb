#include "engine/ButtonRouter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/TouchQueue.h"
#include "engine/UiLayout.h"
#include "engine/Button.h"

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

// Where `o` lies for a tap, as the drawn frame lays it out: the canvas it is drawn on (the nearest
// with one, itself included), its position counted from that canvas's centre and its scale from the
// root down, summed from the root as the renderer's walk does. False when `o` is not drawn at all:
// an object on its way is hidden or being destroyed.
bool Walk(const SceneObject& o, Vector2& pos, Vector2& scale, const UiCanvas*& canvas) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return false;
    if (const SceneObject* parent = o.Parent()) {
        if (!Walk(*parent, pos, scale, canvas)) return false;
    } else {
        pos = {};
        scale = {1.0f, 1.0f};
        canvas = nullptr;
    }
    pos = pos + o.LocalPosition().xy();
    scale = {scale.x * o.LocalScale().x, scale.y * o.LocalScale().y};
    if (auto* c = Find<UiCanvas>(o)) {
        canvas = c;
        pos = {};  // layout positions count from the canvas's own centre
    }
    return true;
}
bool Placement(const SceneObject& o, Vector2& pos, Vector2& scale, const UiCanvas*& canvas) {
    return Walk(o, pos, scale, canvas) && canvas != nullptr;
}

// Where `o`'s image lies on the game screen, laid out as drawn: its centre and half extent in
// pixels. Nothing for objects without an image, outside a canvas, or not drawn.
std::optional<ButtonRouter::Box> ImageBox(const SceneObject& o, const Screen& screen) {
    const auto* image = Find<UiImage>(o);
    Vector2 pos, scale;
    const UiCanvas* canvas = nullptr;
    if (!image || !Placement(o, pos, scale, canvas)) return std::nullopt;
    const CanvasFit fit = CanvasFit::Of(canvas->referenceSize, static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    const Vector2 half = fit.HalfExtent(image->size, scale);
    return ButtonRouter::Box{fit.ToScreen(pos), {std::fabs(half.x), std::fabs(half.y)}};
}

// Whether any of `o`'s image lies on the screen. A screen that rests parked below the screen keeps
// its buttons active, yet no finger can reach them, and neither can a press by name. Objects
// without an image, or outside a canvas, count as on screen.
bool OnScreen(const SceneObject& o, const Screen& screen) {
    const auto box = ImageBox(o, screen);
    if (!box) return true;
    const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    const Vector2 c = box->centre, half = box->half;
    return c.x + half.x >= 0.0f && c.x - half.x <= w && c.y + half.y >= 0.0f && c.y - half.y <= h;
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
    const OverlayStack& overlays = engine_.Overlays();
    const int top = overlays.TopLayer();
    Button* hit = nullptr;
    for (Button* button : Listed()) {
        if (!button->onPress) continue;
        if (top > 0 && OverlayStack::LayerOf(button->Object()) != top) continue;
        const auto box = ImageBox(button->Object(), s);
        if (!box) continue;
        // Later in the scene draws on top, so the last hit is the one the player sees.
        if (std::fabs(screen.x - box->centre.x) <= box->half.x && std::fabs(screen.y - box->centre.y) <= box->half.y) hit = button;
    }
    return hit;
}

Button* ButtonRouter::FindShown(std::string_view handler) const {
    for (Button* b : Listed())
        if (b->handler == handler && Reachable(*b)) return b;
    return nullptr;
}

std::optional<ButtonRouter::Box> ButtonRouter::BoxOf(const Button& button) const {
    return ImageBox(button.Object(), engine_.GetScreen());
}

bool ButtonRouter::Reachable(const Button& button) const {
    return button.Shown() && button.onPress && OnScreen(button.Object(), engine_.GetScreen());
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
