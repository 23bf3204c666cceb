// The backend's share of the keyboard: the keys a desktop player plays with, as they go down.
//
// A window turns its key events into these and hands them in between frames, as it hands fingers
// to TouchFeed; a key held down repeats, and each repeat is one more press. What a key does is the
// engine's (KeyboardPlay): it never reaches the game as a key, only as the touches and button
// presses a finger would make, so the game, its scripts and the bot have one input route.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

enum class Key {
    One,     // 1, 2, 3: pick up the shape of holder 1, 2 or 3
    Two,
    Three,
    Left,    // ← and →: move the picked shape one column
    Right,
    Space,   // Space and Enter: drop it
    Enter,
    Escape,  // open or close the settings
    Tab,     // Tab and Shift+Tab: move the focus to the next or the previous button
    BackTab,
};

class KeyFeed {
public:
    virtual ~KeyFeed() = default;
    virtual void Press(Key key) = 0;
};

// The keys by the names a script and the page give them ("1", "left", "shift+tab", ...).
inline std::optional<Key> KeyNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Key>, 11> kNames = {{
        {"1", Key::One}, {"2", Key::Two}, {"3", Key::Three}, {"left", Key::Left}, {"right", Key::Right},
        {"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape}, {"tab", Key::Tab},
        {"shift+tab", Key::BackTab},
    }};
    for (const auto& [n, key] : kNames)
        if (n == name) return key;
    return std::nullopt;
}
