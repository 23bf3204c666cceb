// Touch input: the backend's finger events queued between frames and turned into one list per frame.
//
// Double-buffered: at the start of a frame (BeginFrame, the engine's input phase) this frame's list
// becomes last frame's, and the new list is last frame's without the touches that ended in it, the
// rest stationary, with the queue applied in order. A touch takes at most one down, up or cancel per
// frame: a later event for the same finger waits for the next frame, so a tap that goes down and up
// between two frames is seen as began, then ended. Positions that are not finite numbers are
// ignored; huge ones are clamped.
#pragma once

#include <deque>
#include <vector>

#include "engine/TouchFeed.h"
#include "platform/Touch.h"

class TouchQueue final : public TouchFeed, public TouchInput {
public:
    enum class Kind { Down, Move, Up, Cancel };
    struct Event {
        Kind kind;
        int fingerId;
        Vector2 position;
    };

    void Push(Kind kind, int fingerId, Vector2 position);
    void Down(int fingerId, Vector2 p) override { Push(Kind::Down, fingerId, p); }
    void Move(int fingerId, Vector2 p) override { Push(Kind::Move, fingerId, p); }
    void Up(int fingerId, Vector2 p) override { Push(Kind::Up, fingerId, p); }
    void Cancel(int fingerId) override { Push(Kind::Cancel, fingerId, {}); }

    // Builds this frame's list; the one before becomes last frame's.
    void BeginFrame();
    void Clear();
    // Events not yet taken into a frame's list, oldest first (those held back for a later frame lead).
    const std::deque<Event>& Pending() const { return queue_; }

    // Last frame's list, as it stood during that frame.
    const std::vector<Touch>& LastFrame() const { return previous_; }

    // Fingers that are down now (not ended), in list order.
    std::vector<int> DownFingers() const;
    bool IsDown(int fingerId) const;
    Vector2 PositionOf(int fingerId) const;

    int TouchCount() const override { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const override;
    Vector2 PointerPosition() const override { return pointer_; }
    bool PointerPressedThisFrame() const override { return pressed_; }
    bool PointerReleasedThisFrame() const override { return released_; }
    bool PointerDown() const override;

private:
    static Vector2 Sanitize(Vector2 p, Vector2 fallback, bool* ok);

    std::deque<Event> queue_;
    std::vector<Touch> touches_;
    std::vector<Touch> previous_;
    Vector2 pointer_{};
    int pointerFinger_ = -1;
    bool pressed_ = false;
    bool released_ = false;
};
