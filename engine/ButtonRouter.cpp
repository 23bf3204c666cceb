#include "engine/ButtonRouter.h"

#include <cmath>
#include <optional>
#include <utility>

#include "engine/Engine.h"
#include "engine/TouchQueue.h"
#include "engine/UiLayout.h"
#include "platform/Button.h"

namespace {

// Components by type key: this walk passes every grain, and a failed GetComponent would try a
// dynamic_cast on each of their components.
template <class T>
T* Find(const SceneObject& o) {
    static const void* const key = TypeKeyOf<T>();
    for (const auto& c : o.Components())
        if (c->TypeKey() == key) return static_cast<T*>(c.get());
    return nullptr;
}

struct HitSearch {
    const Screen& screen;
    Vector2 point;
    Button* hit = nullptr;

    void Visit(const SceneObject& o, Vector2 pos, Vector2 scale, const UiCanvas* canvas) {
        pos = pos + o.LocalPosition().xy();
        scale = {scale.x * o.LocalScale().x, scale.y * o.LocalScale().y};
        if (auto* c = Find<UiCanvas>(o)) {
            canvas = c;
            pos = {};  // layout positions count from the canvas's own centre
        }
        if (canvas) {
            auto* button = Find<Button>(o);
            auto* image = button ? Find<UiImage>(o) : nullptr;
            if (button && image && button->onPress) {
                const CanvasFit fit = CanvasFit::Of(canvas->referenceSize, static_cast<float>(screen.Width()),
                                                    static_cast<float>(screen.Height()));
                const Vector2 c = fit.ToScreen(pos);
                const Vector2 half = fit.HalfExtent(image->size, scale);
                // Later in the tree draws on top, so the last hit is the one the player sees.
                if (std::fabs(point.x - c.x) <= std::fabs(half.x) && std::fabs(point.y - c.y) <= std::fabs(half.y)) hit = button;
            }
        }
        for (const auto& child : o.Children())
            if (child->ActiveSelf() && !child->IsDestroyed()) Visit(*child, pos, scale, canvas);
    }
};

// Where `o`'s image lies on the game screen, laid out as drawn: its centre and half extent in
// pixels. Nothing for objects without an image or outside a canvas.
std::optional<ButtonRouter::Box> ImageBox(const SceneObject& o, const Screen& screen) {
    const auto* image = Find<UiImage>(o);
    if (!image) return std::nullopt;
    Vector2 pos{};
    Vector2 scale{1.0f, 1.0f};
    const UiCanvas* canvas = nullptr;
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        if ((canvas = Find<UiCanvas>(*p))) {
            scale = {scale.x * p->LocalScale().x, scale.y * p->LocalScale().y};
            break;
        }
        pos = pos + p->LocalPosition().xy();
        scale = {scale.x * p->LocalScale().x, scale.y * p->LocalScale().y};
    }
    if (!canvas) return std::nullopt;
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

Button* ButtonRouter::ButtonAt(Vector2 screen) const {
    HitSearch search{engine_.GetScreen(), screen};
    for (const auto& root : engine_.Roots())
        if (root->ActiveSelf() && !root->IsDestroyed()) search.Visit(*root, {}, {1.0f, 1.0f}, nullptr);
    return search.hit;
}

Button* ButtonRouter::FindShown(std::string_view handler) const {
    Button* found = nullptr;
    engine_.ForEachObject([&](SceneObject& o) {
        if (found) return;
        if (auto* b = Find<Button>(o); b && b->handler == handler && Reachable(*b)) found = b;
    });
    return found;
}

std::optional<ButtonRouter::Box> ButtonRouter::BoxOf(const Button& button) const {
    return ImageBox(button.Object(), engine_.GetScreen());
}

bool ButtonRouter::Reachable(const Button& button) const {
    return button.Shown() && button.onPress && OnScreen(button.Object(), engine_.GetScreen());
}

std::vector<Button*> ButtonRouter::All() const {
    std::vector<Button*> all;
    engine_.ForEachObject([&](SceneObject& o) {
        if (auto* b = Find<Button>(o)) all.push_back(b);
    });
    return all;
}

bool ButtonRouter::HasButtonFor(std::string_view handler) const {
    bool any = false;
    engine_.ForEachObject([&](SceneObject& o) {
        if (auto* b = Find<Button>(o); b && b->handler == handler) any = true;
    });
    return any;
}

std::string ButtonRouter::WhyNotPressable(std::string_view handler) const {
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
}
