#include "engine/ButtonFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/Button.h"
#include "engine/Engine.h"

std::vector<Button*> ButtonFocus::Round() const {
    const ButtonRouter& router = engine_.Buttons();
    struct Placed {
        Button* button;
        ButtonRouter::Box box;
    };
    std::vector<Placed> placed;
    for (Button* b : router.All()) {
        if (!router.Reachable(*b) || !router.TappableAtCentre(*b)) continue;
        if (const auto box = router.BoxOf(*b)) placed.push_back({b, *box});
    }
    // Top to bottom; scene order breaks ties, so the order is the same every time.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.box.centre.y < b.box.centre.y; });
    std::vector<Button*> round;
    round.reserve(placed.size());
    for (std::size_t first = 0; first < placed.size();) {
        // A row: the buttons whose centres lie within the height of the row's first and their own.
        const Placed& lead = placed[first];
        std::size_t end = first + 1;
        while (end < placed.size() &&
               placed[end].box.centre.y - lead.box.centre.y <= std::min(lead.box.half.y, placed[end].box.half.y))
            ++end;
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(first), placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.box.centre.x < b.box.centre.x; });
        for (std::size_t i = first; i < end; ++i) round.push_back(placed[i].button);
        first = end;
    }
    return round;
}

namespace {
int IndexIn(const std::vector<Button*>& round, const Button* button, const std::string& handler) {
    if (!button) return -1;
    // The address alone could be a new button made where a gone one was: its handler must match too.
    for (std::size_t i = 0; i < round.size(); ++i)
        if (round[i] == button && round[i]->handler == handler) return static_cast<int>(i);
    return -1;
}
}  // namespace

void ButtonFocus::Take(Button* button, const std::vector<Button*>& round) {
    focused_ = button;
    handler_ = button ? button->handler : std::string();
    const int at = IndexIn(round, button, handler_);
    if (at >= 0) index_ = at;
    layer_ = engine_.Overlays().TopLayer();
}

void ButtonFocus::Clear() {
    focused_ = nullptr;
    handler_.clear();
    index_ = 0;
    layer_ = engine_.Overlays().TopLayer();
}

bool ButtonFocus::Move(bool forward) {
    const std::vector<Button*> round = Round();
    const bool wasShown = shown_;
    shown_ = true;
    if (round.empty()) {
        Clear();
        return false;
    }
    const int at = wasShown ? IndexIn(round, focused_, handler_) : -1;
    if (at < 0) {
        Take(forward ? round.front() : round.back(), round);
        return true;
    }
    int next = at + (forward ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(round.size())) {
        if (leavesAtEnds_) {
            Drop();
            return false;
        }
        next = forward ? 0 : static_cast<int>(round.size()) - 1;
    }
    Take(round[static_cast<std::size_t>(next)], round);
    return true;
}

void ButtonFocus::Enter(bool backwards) {
    const std::vector<Button*> round = Round();
    shown_ = true;
    under_.clear();
    if (round.empty()) Clear();
    else Take(backwards ? round.back() : round.front(), round);
}

bool ButtonFocus::Press() {
    if (!shown_ || !focused_) return false;
    if (IndexIn(Round(), focused_, handler_) < 0) return false;
    engine_.Buttons().QueueTap({handler_});
    return true;
}

void ButtonFocus::Drop() {
    shown_ = false;
    under_.clear();
    Clear();
}

void ButtonFocus::Forget() {
    // Nothing of the old scene is left to give the focus back to.
    focused_ = nullptr;
    handler_.clear();
    index_ = 0;
    layer_ = 0;
    under_.clear();
}

void ButtonFocus::Settle(const TouchInput& touches, int keyboardFinger) {
    for (int i = 0; i < touches.TouchCount(); ++i) {
        const Touch& t = touches.GetTouch(i);
        if (t.phase == TouchPhase::Began && t.fingerId != keyboardFinger) {
            Drop();
            return;
        }
    }
    if (!shown_) return;
    const std::vector<Button*> round = Round();
    const int top = engine_.Overlays().TopLayer();
    const int at = IndexIn(round, focused_, handler_);
    if (at >= 0) {
        index_ = at;
        layer_ = top;
        return;
    }
    // The board is played with the keys while nothing covers it: no button takes the focus then
    // unless Tab gives it (or a screen that closed gives back the one it took it from).
    const bool board = top == 0 && BoardInPlay();
    if (top > layer_) {
        // A screen opened over the focus: its first button takes it, the one under keeps it for later.
        if (focused_) under_[layer_] = {focused_, handler_};
        if (round.empty()) {
            focused_ = nullptr;
            handler_.clear();
            index_ = 0;
            layer_ = top;  // its buttons may still be on their way in
            return;
        }
        Take(round.front(), round);
        return;
    }
    if (top < layer_) {
        // A screen closed: the button it opened over has the focus again, if a tap could press it.
        under_.erase(under_.upper_bound(top), under_.end());
        const auto held = under_.find(top);
        if (held != under_.end()) {
            const int back = IndexIn(round, held->second.button, held->second.handler);
            under_.erase(held);
            if (back >= 0) {
                Take(round[static_cast<std::size_t>(back)], round);
                return;
            }
        }
        index_ = 0;
    }
    if (board || round.empty()) {
        focused_ = nullptr;
        handler_.clear();
        layer_ = top;
        if (board) index_ = 0;
        return;
    }
    // Its button went (or none had it yet): the one that came next in the round, or the last.
    Take(round[static_cast<std::size_t>(std::min<int>(index_, static_cast<int>(round.size()) - 1))], round);
}

std::optional<ButtonRouter::Box> ButtonFocus::RingBox() const {
    if (!shown_ || !focused_) return std::nullopt;
    return engine_.Buttons().BoxOf(*focused_);
}
