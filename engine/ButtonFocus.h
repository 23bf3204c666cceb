// The keyboard's focus on the screen's buttons: Tab and Shift+Tab move it, Enter and Space press it.
//
// Only a button a tap could press now takes the focus: shown, bound, on the screen and not covered
// where its centre is (ButtonRouter::Reachable and TappableAtCentre), so while a screen or an ad
// covers the game only its own buttons are in the round. They go in reading order: rows from the
// top (buttons whose centres lie within one another's height share a row), each row from the left.
// Tab after the last goes round to the first, Shift+Tab before the first to the last, unless the
// focus leaves at the ends (the page, whose own controls come after the game): then that Tab takes
// the focus away and says so, and the browser moves on.
//
// A press of the focused button is a tap on it (ButtonRouter::QueueTap by its handler), carried out
// at the start of the next frame, so the game cannot tell it from a finger.
//
// Seen only once the keyboard is used: nothing has the focus and no ring is drawn until the first
// Tab, and a finger or the mouse going down takes it away again. After each frame the focus is
// settled: kept while its button can still be tapped; a button that went while its screen stays
// passes it to the one that came next in the round; a screen that opened gives it to its first
// button, and one that closed gives it back to the button that had it before (or the first). While
// the board is being played (the game on the screen, nothing over it) a focus that lost its button
// is not placed anew: the digits, arrows and Space play the board, and Tab brings the focus back
// to the toolbar.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ButtonRouter.h"
#include "platform/Touch.h"

class Button;
class Engine;

class ButtonFocus {
public:
    explicit ButtonFocus(Engine& engine) : engine_(engine) {}

    // Whether the board takes the keyboard now (the app's answer; none: never).
    void SetBoardInPlay(std::function<bool()> inPlay) { boardInPlay_ = std::move(inPlay); }
    // The page: Tab past the last button (Shift+Tab before the first) leaves the game.
    void SetLeavesAtEnds(bool leaves) { leavesAtEnds_ = leaves; }

    // Tab (forward) or Shift+Tab: shows the focus and moves it on. False when it left the game
    // instead (only when it leaves at the ends), or when no button can take it.
    bool Move(bool forward);
    // The keyboard came back into the game (the page's canvas focused by Tab or Shift+Tab): the
    // first button, or the last when it came backwards, takes the focus.
    void Enter(bool backwards);
    // Enter or Space: taps the focused button. False, doing nothing, when no button has the focus.
    bool Press();
    // The board took the keyboard (a digit, an arrow): the focus goes until the next Tab.
    void Drop();
    // The focus leaves the game (the page's canvas lost the browser's focus).
    void Leave() { Drop(); }

    // The engine, after each frame's work and before it is drawn: the frame's touch list (a finger
    // that went down takes the focus away), then the focus settled on what the screen shows now.
    void Settle(const TouchInput& touches, int keyboardFinger);
    // A scene reload: the old scene's buttons are gone; the focus, if shown, goes to the new first.
    void Forget();

    // The button that has the focus, as of the last settle or key; nullptr for none.
    const Button* Focused() const { return focused_; }
    const std::string& FocusedHandler() const { return handler_; }
    // Where the ring goes: the focused button's box on the game screen (pixels, y down).
    std::optional<ButtonRouter::Box> RingBox() const;
    // The buttons that can take the focus now, in the order Tab walks them.
    std::vector<Button*> Round() const;

private:
    void Take(Button* button, const std::vector<Button*>& round);
    void Clear();
    bool BoardInPlay() const { return boardInPlay_ && boardInPlay_(); }

    Engine& engine_;
    std::function<bool()> boardInPlay_;
    bool leavesAtEnds_ = false;
    bool shown_ = false;        // the keyboard has been used since the last finger
    Button* focused_ = nullptr;  // compared with the buttons listed, never followed once it may be gone
    std::string handler_;
    int index_ = 0;             // its place in the round when it was taken
    int layer_ = 0;             // the top overlay layer when it was taken
    struct Held {
        Button* button;
        std::string handler;
    };
    std::map<int, Held> under_;  // by layer: the focus a screen opened over, given back when it closes
};
