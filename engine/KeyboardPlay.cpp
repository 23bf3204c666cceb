#include "engine/KeyboardPlay.h"

#include <algorithm>

#include "engine/Engine.h"

void KeyboardPlay::SetLayout(Layout layout) {
    layout_ = std::move(layout);
    aimX_ = layout_.startX;
}

std::optional<Vector2> KeyboardPlay::ToScreen(Vector2 world) const {
    const Camera* camera = engine_.MainCamera();
    if (!camera) return std::nullopt;
    return camera->WorldToScreen(world);
}

bool KeyboardPlay::Covered(Vector2 world) const {
    // A finger going down where a button is would tap that button, not pick up a shape.
    const auto screen = ToScreen(world);
    return !screen || engine_.Buttons().ButtonAt(*screen) != nullptr;
}

float KeyboardPlay::Clamped(float x) const {
    float lo = layout_.minX, hi = layout_.maxX;
    if (held_ >= 0 && board_.reach) {
        if (const auto reach = board_.reach()) {
            lo = std::max(lo, reach->first);
            hi = std::min(hi, reach->second);
        }
    }
    if (lo > hi) return 0.5f * (lo + hi);
    return std::clamp(x, lo, hi);
}

bool KeyboardPlay::CanPickNow() const {
    if (dropFrames_ >= 0) return false;
    return !(board_.shapeInFlight && board_.shapeInFlight());
}

void KeyboardPlay::Press(Key key) {
    switch (key) {
        case Key::One:
        case Key::Two:
        case Key::Three: {
            const int holder = key == Key::One ? 0 : key == Key::Two ? 1 : 2;
            if (!CanPickNow()) {
                if (held_ >= 0) PutBack();
                waiting_ = holder;
                focus_.Drop();
                return;
            }
            Pick(holder);
            return;
        }
        case Key::Left:
        case Key::Right:
            if (held_ < 0 && waiting_ < 0) return;
            focus_.Drop();
            aimX_ = Clamped(Clamped(aimX_) + (key == Key::Left ? -layout_.step : layout_.step));
            if (held_ >= 0) Carry();
            return;
        case Key::Space:
        case Key::Enter: {
            if (focus_.Press()) return;
            waiting_ = -1;
            if (held_ < 0) return;
            const auto at = ToScreen({aimX_, layout_.aimY});
            if (!at) return;
            engine_.Input().Up(kFinger, *at);
            held_ = -1;
            dropFrames_ = 0;
            dropSeenInFlight_ = false;
            return;
        }
        case Key::Escape:
            waiting_ = -1;
            if (held_ >= 0) PutBack();
            engine_.Buttons().QueueTap(layout_.settingsButtons);
            return;
        case Key::Tab:
        case Key::BackTab:
            // The focus goes to the buttons: a shape held is put back, as a finger leaving it would.
            waiting_ = -1;
            if (held_ >= 0) PutBack();
            focus_.Move(key == Key::Tab);
            return;
    }
}

void KeyboardPlay::Pick(int holder) {
    if (held_ >= 0) PutBack();
    const Vector2 centre = layout_.holders[static_cast<std::size_t>(holder)];
    if (Covered(centre)) return;
    const auto at = ToScreen(centre);
    if (!at) return;
    // Down now, carried over the board a frame later: the touch queue gives the finger one down,
    // up or cancel a frame and keeps the move after it for the next.
    engine_.Input().Down(kFinger, *at);
    held_ = holder;
    focus_.Drop();
    Carry();
}

void KeyboardPlay::Carry() {
    if (const auto at = ToScreen({aimX_, layout_.aimY})) engine_.Input().Move(kFinger, *at);
}

void KeyboardPlay::PutBack() {
    // Lifted inside its own holder: the game puts the shape back, as it does for a finger.
    if (const auto at = ToScreen(layout_.holders[static_cast<std::size_t>(held_)])) engine_.Input().Up(kFinger, *at);
    else engine_.Input().Cancel(kFinger);
    held_ = -1;
}

void KeyboardPlay::BeginFrame() {
    if (dropFrames_ >= 0) {
        // The shape of a drop shows in flight a frame or two after the finger is lifted, then lands.
        // A drop the game did not take never shows, and stops being awaited after a few frames.
        const bool flying = board_.shapeInFlight && board_.shapeInFlight();
        if (!board_.shapeInFlight) dropFrames_ = -1;
        else if (flying) dropSeenInFlight_ = true;
        else if (dropSeenInFlight_ || ++dropFrames_ > kDropFrames) dropFrames_ = -1;
    }
    if (waiting_ >= 0 && CanPickNow()) {
        const int holder = waiting_;
        waiting_ = -1;
        Pick(holder);
    }
}

void KeyboardPlay::Forget() {
    // The new scene never saw this finger go down: cancelled, it taps and drops nothing.
    if (held_ >= 0) engine_.Input().Cancel(kFinger);
    held_ = -1;
    waiting_ = -1;
    dropFrames_ = -1;
    focus_.Forget();
}
