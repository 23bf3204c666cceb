// The backend's whole share of input: fingers going down, moving, going up or being cancelled.
//
// Every backend (the SDL window, the headless scripts, a browser page) does no more than this: as
// its events arrive, between frames, it calls these with positions in game-screen pixels (origin
// top-left, y down) and a finger number that it keeps the same from the finger's down to its up or
// cancel. A mouse is one more finger. The engine does the rest at the start of each frame: it
// builds this frame's touch list (and keeps last frame's), hit-tests the on-screen buttons and
// presses the ones tapped, before any game code runs. A backend never looks for buttons, never
// converts to world units and never calls into the game.
//
// Calls may come in any number between two frames; each finger takes at most one down, up or
// cancel per frame and the rest wait for the next (so a quick tap is seen as began, then ended).
// An up or cancel for a finger that is not down, and positions that are not finite numbers, are
// ignored.
#pragma once

#include "platform/Types.h"

class TouchFeed {
public:
    virtual ~TouchFeed() = default;
    virtual void Down(int fingerId, Vector2 screen) = 0;
    virtual void Move(int fingerId, Vector2 screen) = 0;
    virtual void Up(int fingerId, Vector2 screen) = 0;
    virtual void Cancel(int fingerId) = 0;
};
