// The backend's share of the keyboard: the keys a desktop player plays with, as they go down.
//
// A window turns its key events into these and hands them in between frames, as it hands fingers
// to TouchFeed; a key held down repeats, and each repeat is one more press. What a key does is the
// engine's (KeyboardPlay): it never reaches the game as a key, only as the touches and button
// presses a finger would make, so the game, its scripts and the bot have one input route.
#pragma once

enum class Key {
    One,     // 1, 2, 3: pick up the shape of holder 1, 2 or 3
    Two,
    Three,
    Left,    // ← and →: move the picked shape one column
    Right,
    Space,   // Space and Enter: drop it
    Enter,
    Escape,  // open or close the settings
};

class KeyFeed {
public:
    virtual ~KeyFeed() = default;
    virtual void Press(Key key) = 0;
};
