// Touch input: this frame's ordered list of touches and the primary pointer.
//
// A touch that ends (or is cancelled) stays in the list for the frame in which it ends and is
// dropped after it, so every touch behind it moves forward one place. New touches join the end.
// The primary pointer is the first touch; on a desktop the left mouse button is that touch.
#pragma once

#include "Types.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;   // screen pixels, origin top-left, y down
    TouchPhase phase = TouchPhase::Began;
};

class TouchInput {
public:
    virtual ~TouchInput() = default;
    virtual int TouchCount() const = 0;
    // The touch at place `index` (0 .. TouchCount()-1) of this frame's list.
    virtual const Touch& GetTouch(int index) const = 0;
    // The primary pointer's position this frame (its last position once it is up).
    virtual Vector2 PointerPosition() const = 0;
    // The primary pointer went down / up during this frame.
    virtual bool PointerPressedThisFrame() const = 0;
    virtual bool PointerReleasedThisFrame() const = 0;
    virtual bool PointerDown() const = 0;
};
