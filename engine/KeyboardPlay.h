// Keyboard play: the keys of KeyFeed turned into what a finger and a tap would do.
//
// The keyboard has a finger of its own (kFinger). A digit puts it down on that holder's centre and,
// a frame later, carries it up over the board to the column aimed at, as a player drags a shape
// straight up; ← and → move it one column (`step`) at a time; Space or Enter lifts it there, which
// drops the shape. Picking another holder, or the same one again, first lifts the finger back on
// its own holder, which puts the shape back. Escape lifts a held shape back the same way and then
// taps the first of the settings buttons (`settingsButtons`, by handler) that a tap on its centre
// would press now: a button covered by another screen, or by an ad, is not pressed, as a tap would
// not press it. Everything goes into the engine's touch queue and button router between frames, so
// the game sees only touches and presses.
//
// Keys that make no sense at the moment do nothing: arrows or a drop with no shape held, a pick
// while something with a button covers the holder. The aim is kept from one shape to the next.
//
// Tab and Shift+Tab move the focus through the buttons a tap could press (engine/ButtonFocus.h);
// while a button has it, Enter and Space tap that button instead of dropping. A digit or an arrow
// that plays the board takes the focus away, so on the game screen the keys play the board until
// the next Tab, which walks the toolbar (a shape held then is put back first, as for Escape).
//
// What the board tells it (`Board`, answered by the app, empty by default): while a shape is in
// flight no pick is taken (the game ignores a finger that goes down then), so a pick asked for then
// waits for the landing and happens in the first frame after it; and how far the held shape can
// go, so that an arrow against a wall is never a dead press.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ButtonFocus.h"
#include "engine/KeyFeed.h"
#include "platform/Types.h"

class Engine;

class KeyboardPlay final : public KeyFeed {
public:
    // World units.
    struct Layout {
        std::array<Vector2, 3> holders{};  // where a digit puts the finger down: each holder's centre
        float aimY = 0.0f;                 // the height over the board that a picked shape is carried to
        float startX = 0.0f;               // the column aimed at before the first arrow
        float step = 1.0f;                 // one column
        float minX = 0.0f, maxX = 0.0f;    // the aim stays between these
        std::vector<std::string> settingsButtons;  // what Escape taps: the first one a tap can press
    };
    struct Board {
        std::function<bool()> shapeInFlight;                            // a dropped shape has not landed
        std::function<std::optional<std::pair<float, float>>()> reach;  // where the held shape's middle can go
        std::function<bool()> inPlay;  // the board is on the screen with nothing over it
    };
    // Its finger number: far from the mouse's 0 and the screen's 1, 2, ...
    static constexpr int kFinger = 1 << 20;
    // Frames a drop waits to see its shape in flight before it counts as one the game did not take.
    static constexpr int kDropFrames = 3;

    explicit KeyboardPlay(Engine& engine) : engine_(engine), focus_(engine) {}
    void SetLayout(Layout layout);
    void SetBoard(Board board) {
        board_ = std::move(board);
        focus_.SetBoardInPlay(board_.inPlay);
    }

    void Press(Key key) override;
    // The engine, at the start of each frame before the touch list is built: a waiting pick.
    void BeginFrame();
    // The engine, after a frame's work and before it is drawn: the focus settled on the screen.
    void Settle(const TouchInput& touches) { focus_.Settle(touches, kFinger); }
    // A scene reload: the finger leaves without tapping or dropping anything, the aim stays.
    void Forget();

    ButtonFocus& Focus() { return focus_; }
    const ButtonFocus& Focus() const { return focus_; }

    bool Holding() const { return held_ >= 0; }
    float AimX() const { return aimX_; }

private:
    void Pick(int holder);
    void Carry();
    void PutBack();
    bool CanPickNow() const;
    bool Covered(Vector2 world) const;
    std::optional<Vector2> ToScreen(Vector2 world) const;
    float Clamped(float x) const;

    Engine& engine_;
    ButtonFocus focus_;
    Layout layout_;
    Board board_;
    float aimX_ = 0.0f;
    int held_ = -1;      // the holder the finger went down on, while it is down
    int waiting_ = -1;   // a pick asked for while a shape is in flight
    int dropFrames_ = -1;  // frames since a drop while its shape is awaited; -1: none awaited
    bool dropSeenInFlight_ = false;
};
