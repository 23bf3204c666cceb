/*
 * Turns finger events queued between frames into a touch list with one phase per finger.
 * BeginFrame saves the old list, drops finished touches, then applies the queue in order, holding
 * back what must wait for the next frame. One finger also acts as the pointer, whose position and
 * pressed and released flags are updated in the same pass. The queries read the result, which
 * stays unchanged until the next BeginFrame or Clear.
 */
#include "engine/TouchQueue.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr float kMaxCoordinate = 1.0e6f;
const Touch kNoTouch{};
}  // namespace

// Clears ok and returns the fallback for a position that is not finite; otherwise clamps each
// axis.
Vector2 TouchQueue::Sanitize(Vector2 p, Vector2 fallback, bool* ok) {
    // Infinities are refused along with NaN: clamping them would turn a broken event into a
    // plausible point at the edge of the world.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        *ok = false;
        return fallback;
    }
    *ok = true;
    return {std::clamp(p.x, -kMaxCoordinate, kMaxCoordinate), std::clamp(p.y, -kMaxCoordinate, kMaxCoordinate)};
}

void TouchQueue::Push(Kind kind, int fingerId, Vector2 position) { queue_.push_back({kind, fingerId, position}); }

void TouchQueue::Clear() {
    queue_.clear();
    touches_.clear();
    previous_.clear();
    pointerFinger_ = -1;
    pressed_ = released_ = false;
}

void TouchQueue::BeginFrame() {
    previous_ = touches_;
    // Ended and cancelled touches stay listed for the one frame in which they finished, and go
    // here.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
    pressed_ = released_ = false;

    std::set<int> settled;  // fingers that took a down, up or cancel this frame
    std::deque<Event> later;
    while (!queue_.empty()) {
        Event e = queue_.front();
        queue_.pop_front();
        // Once a finger has settled, its moves wait too, keeping its events in order. Down, move,
        // up in one batch gives Began now, then Ended at the moved position next frame.
        if (settled.count(e.fingerId)) {
            later.push_back(e);
            continue;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        bool ok = true;
        switch (e.kind) {
            case Kind::Down: {
                Vector2 p = Sanitize(e.position, {}, &ok);
                if (!ok) break;
                if (it != touches_.end()) {
                    // A second down for a finger that is still down: treat it as a move.
                    it->position = p;
                    // A touch that began this frame keeps Began, so the game does not miss its
                    // start.
                    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                    break;
                }
                touches_.push_back(Touch{e.fingerId, p, TouchPhase::Began});
                settled.insert(e.fingerId);
                // A second finger cannot take the pointer while the first is down. The last test
                // is needed because the new touch is already in the list, so a returning pointer
                // finger counts as down.
                if (pointerFinger_ < 0 || !IsDown(pointerFinger_) || pointerFinger_ == e.fingerId) {
                    pointerFinger_ = e.fingerId;
                    pointer_ = p;
                    pressed_ = true;
                }
                break;
            }
            case Kind::Move:
                if (it == touches_.end()) break;
                it->position = Sanitize(e.position, it->position, &ok);
                if (ok && it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                break;
            case Kind::Up:
                if (it == touches_.end()) break;
                // A bad position keeps the last good one, but the touch still ends, so the finger
                // cannot stay stuck down.
                it->position = Sanitize(e.position, it->position, &ok);
                it->phase = TouchPhase::Ended;
                settled.insert(e.fingerId);
                if (e.fingerId == pointerFinger_) released_ = true;
                break;
            case Kind::Cancel:
                if (it == touches_.end()) break;
                it->phase = TouchPhase::Canceled;
                settled.insert(e.fingerId);
                if (e.fingerId == pointerFinger_) released_ = true;
                break;
        }
    }
    queue_ = std::move(later);
    // When the pointer's touch has left the list, pointer_ keeps its last position.
    for (const auto& t : touches_)
        if (t.fingerId == pointerFinger_) pointer_ = t.position;
}

const Touch& TouchQueue::GetTouch(int index) const {
    // An index out of range gives an empty touch instead of failing.
    if (index < 0 || index >= static_cast<int>(touches_.size())) return kNoTouch;
    return touches_[static_cast<std::size_t>(index)];
}

std::vector<int> TouchQueue::DownFingers() const {
    std::vector<int> ids;
    for (const auto& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ids.push_back(t.fingerId);
    return ids;
}

bool TouchQueue::IsDown(int fingerId) const {
    for (const auto& t : touches_)
        if (t.fingerId == fingerId) return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    return false;
}

Vector2 TouchQueue::PositionOf(int fingerId) const {
    for (const auto& t : touches_)
        if (t.fingerId == fingerId) return t.position;
    return {};
}

// pointerFinger_ keeps its number after release, so the touch list must confirm that it is still
// down.
bool TouchQueue::PointerDown() const { return pointerFinger_ >= 0 && IsDown(pointerFinger_); }
