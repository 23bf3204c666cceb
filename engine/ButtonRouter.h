// The one place where on-screen buttons are found and pressed, whoever presses them: a tap on the
// window, a finger in a scripted session, a scripted `press` by handler name, the bot.
//
// A tap presses the topmost shown button whose face covers the point where the finger went down,
// when the finger comes up over that same button (sliding off cancels, as on a phone); a cancelled
// finger presses nothing. While overlays are open (engine/Overlays.h) only the top one's buttons
// take taps. A press by handler name goes to the first shown button bound to it, in
// scene order, looked up when the press is carried out. Both happen in the engine's input phase at
// the start of a frame, after the touch list is built and before any behaviour runs: taps first,
// then presses by name in the order they were asked for. A button under a finger does not take the
// touch away from the game: the touch list still holds it.
//
// The router lays nothing out itself: where a button lies and what covers it come from the
// interface the frame's draw list is made of (Engine::Interface(), DrawList::CollectInterface), so
// a finger taps what the player sees, where it is drawn. A press earlier in the same frame that
// changes the screen is seen by the lookups after it: the interface is made again once it changed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class Button;
class Engine;
class TouchQueue;

class ButtonRouter {
public:
    explicit ButtonRouter(const Engine& engine) : engine_(engine) {}

    // The topmost shown button whose face covers a point of the game screen (pixels, y down);
    // nullptr if none does. It reads the interface as the frame's draw list lays it out and orders
    // it (Engine::Interface()): a button's face is its object's first image, which takes taps
    // whether it is shown or hidden, opaque or faded out; the last in drawing order is on top.
    Button* ButtonAt(Vector2 screen) const;
    // The first shown button bound to `handler`, in scene order, that lies on the screen (not on a
    // screen parked off it); nullptr if none is.
    Button* FindShown(std::string_view handler) const;
    // Where `button`'s face lies on the game screen (pixels, y down), laid out as drawn: a finger
    // anywhere in it taps the button unless a button drawn later covers that point. Nothing for a
    // button with no image, outside a canvas or not in the scene's live tree.
    struct Box {
        Vector2 centre;
        Vector2 half;  // half the width and height, never negative
    };
    std::optional<Box> BoxOf(const Button& button) const;
    // Whether `button` can be pressed now: shown, bound, and on the screen.
    bool Reachable(const Button& button) const;
    // Every button of the scene, shown or hidden, in scene order.
    std::vector<Button*> All() const;
    // Whether any button, shown or hidden, is bound to `handler`.
    bool HasButtonFor(std::string_view handler) const;
    // Why `handler` cannot be pressed now ("" when it can): a screen over it refuses presses under it
    // (OverlayStack::RefusePressesUnder), no such button, or not shown.
    std::string WhyNotPressable(std::string_view handler) const;

    // Presses the button bound to `handler` at the start of the next frame, if one is shown then.
    void QueuePress(std::string handler) { queued_.push_back(std::move(handler)); }
    // At the start of the next frame, presses the first of `handlers` whose shown button a tap on
    // its centre would press then (one that another button covers there is passed over); none when
    // no such button is there. A key's press: what a finger could not reach, it cannot either.
    void QueueTap(std::vector<std::string> handlers) { taps_.push_back(std::move(handlers)); }
    // The button a tap on `button`'s centre presses now: itself, unless it is covered or not drawn.
    bool TappableAtCentre(const Button& button) const;
    // The presses queued for the next frame, in order.
    const std::vector<std::string>& QueuedPresses() const { return queued_; }
    // The key taps queued for the next frame (QueueTap's lists), in order.
    const std::vector<std::vector<std::string>>& QueuedTaps() const { return taps_; }

    // Engine side, in the input phase: the taps of this frame's touch list, then the queued presses
    // and key taps in the order they were asked for.
    void PressDue(const TouchQueue& touches);
    // A scene reload: fingers that went down on the old scene's buttons press nothing.
    void Forget() { downOn_.clear(); }

private:
    // Every button of the scene in scene order, walked for again only when a button has come or
    // gone since: the scene holds thousands of grains and a handful of buttons.
    const std::vector<Button*>& Listed() const;

    const Engine& engine_;
    std::map<int, std::string> downOn_;  // finger to the handler of the button it went down on
    std::vector<std::string> queued_;
    std::vector<std::vector<std::string>> taps_;
    mutable std::vector<Button*> listed_;
    mutable long long listedAt_ = -1;  // the engine's count of button changes when listed_ was made
};
