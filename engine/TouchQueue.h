// Touch input fed by a backend between frames and turned into one list per frame.
//
// Events queue up between frames. At the start of a frame, touches that ended in the previous frame
// are dropped, the rest become stationary, and the queue is applied in order. A touch takes at most
// one down, up or cancel per frame: a later event for the same finger waits for the next frame, so
// a tap that goes down and up between two frames is seen as began, then ended. Positions that are
// not finite numbers are ignored; huge ones are clamped.
#pragma once

#include <deque>
#include <vector>

#include "platform/Touch.h"

class TouchQueue final : public TouchInput {
public:
    enum class Kind { Down, Move, Up, Cancel };
    struct Event {
        Kind kind;
        int fingerId;
        Vector2 position;
    };

    void Push(Kind kind, int fingerId, Vector2 position);
    void Down(int fingerId, Vector2 p) { Push(Kind::Down, fingerId, p); }
    void Move(int fingerId, Vector2 p) { Push(Kind::Move, fingerId, p); }
    void Up(int fingerId, Vector2 p) { Push(Kind::Up, fingerId, p); }
    void Cancel(int fingerId) { Push(Kind::Cancel, fingerId, {}); }

    // Builds this frame's list.
    void BeginFrame();
    void Clear();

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
    Vector2 pointer_{};
    int pointerFinger_ = -1;
    bool pressed_ = false;
    bool released_ = false;
};
