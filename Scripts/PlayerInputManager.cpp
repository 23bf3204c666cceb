#include "Scripts/PlayerInputManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/PrefKeys.h"
#include "platform/Preferences.h"
#include "platform/Touch.h"

bool PlayerInputManager::InSquare(int index, Vector2 screenPos) const {
    if (index < 0 || index >= holders::kCount) return false;
    const Camera* camera = GetScene().MainCamera();
    if (!camera) return false;
    // Converted now, not at the touch's start: a camera shake moves the squares under the finger.
    const Vector2 w = camera->ScreenToWorld(screenPos);
    const holders::Square& s = holders::kTouchSquares[index];
    return w.x > s.minX && w.x < s.maxX && w.y > s.minY && w.y < s.maxY;
}

bool PlayerInputManager::IsInsideShapeHolder(Vector2 touchPos) const {
    return InSquare(0, touchPos) || InSquare(1, touchPos) || InSquare(2, touchPos);
}

int PlayerInputManager::GetShapeHolderIndex() const {
    for (int i = 0; i < 3; ++i)
        if (InSquare(i, startTouchPosition)) return i;
    return -1;
}

bool PlayerInputManager::IsInsideShapeHolderIndex(int index, Vector2 touchPos) const { return InSquare(index, touchPos); }

namespace {
constexpr int kTapFinger = -100;  // the held touch of tap to place; no device finger has it
constexpr float kBoardMiddleX = 2.1f;
constexpr float kBoardMiddleY = 2.55f;

int ColumnOf(float worldX) { return static_cast<int>(std::lround(worldX / PlayerInputManager::kColumnWidth)); }
}  // namespace

bool PlayerInputManager::TapToPlace() const { return Prefs().GetInt(prefkeys::kTapToPlace) == 1; }

void PlayerInputManager::ForgetTapTouch() {
    tapTouch_.clear();
    tapHolding_ = false;
    tapHolder_ = -1;
    tapMoveNext_.reset();
    tapLiftNext_ = false;
}

void PlayerInputManager::HandleTouchInput() {
    const TouchInput& touches = GetScene().Touches();
    scanned_.clear();
    for (int i = 0; i < touches.TouchCount(); ++i) scanned_.push_back(touches.GetTouch(i));
    const bool tapMode = TapToPlace();
    if (tapMode != tapMode_) {
        // Switched (only ever under the settings screen, which has ended any drag): start afresh.
        ResetInputFlags();
        ForgetTapTouch();
        tapMode_ = tapMode;
    }
    if (tapMode_) {
        SteerTapTouch();
        Scan(tapTouch_);
    } else {
        Scan(scanned_);
    }
}

void PlayerInputManager::SteerTapTouch() {
    // As the device's list does: an ended touch goes, the rest stand still until moved.
    std::erase_if(tapTouch_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : tapTouch_) t.phase = TouchPhase::Stationary;
    // The board let go of the drag (a screen came up, a shape was still falling): so does the tap.
    if (tapHolding_ && !validTouch && !tapTouch_.empty() && !tapMoveNext_) ForgetTapTouch();
    if (tapHolding_ && tapTouch_.empty()) ForgetTapTouch();

    if (tapHolding_ && tapMoveNext_) {
        tapTouch_.front().position = *tapMoveNext_;
        tapTouch_.front().phase = TouchPhase::Moved;
        tapMoveNext_.reset();
        return;
    }
    if (tapHolding_ && tapLiftNext_) {
        tapTouch_.front().phase = TouchPhase::Ended;
        tapHolding_ = false;
        tapHolder_ = -1;
        tapLiftNext_ = false;
        return;
    }

    // A tap is a finger lifting; the first one of the frame counts.
    const Touch* tap = nullptr;
    for (const Touch& t : scanned_)
        if (t.phase == TouchPhase::Ended) {
            tap = &t;
            break;
        }
    const Camera* camera = GetScene().MainCamera();
    if (!tap || !camera) return;
    int holder = -1;
    for (int i = 0; i < 3 && holder < 0; ++i)
        if (InSquare(i, tap->position)) holder = i;
    const Vector2 w = camera->ScreenToWorld(tap->position);
    const bool overBoard = holder < 0 && w.y > kOverBoardY;

    if (!tapHolding_) {
        if (overBoard) lastBoardTap_ = tap->position;
        if (holder < 0) return;
        tapTouch_ = {Touch{kTapFinger, tap->position, TouchPhase::Began}};
        tapHolding_ = true;
        tapHolder_ = holder;
        tapMoveNext_ = lastBoardTap_ ? *lastBoardTap_ : camera->WorldToScreen({kBoardMiddleX, kBoardMiddleY});
        return;
    }
    Touch& held = tapTouch_.front();
    if (holder == tapHolder_) {
        // Back to its own square, then lifted: the shape goes back to its holder.
        held.position = tap->position;
        held.phase = TouchPhase::Moved;
        tapLiftNext_ = true;
    } else if (overBoard) {
        const bool sameColumn = ColumnOf(w.x) == ColumnOf(camera->ScreenToWorld(held.position).x);
        lastBoardTap_ = tap->position;
        held.position = tap->position;
        held.phase = TouchPhase::Moved;
        tapLiftNext_ = sameColumn;
    }
}

void PlayerInputManager::Scan(const std::vector<Touch>& touches) {
    const int count = static_cast<int>(touches.size());
    // Every comparison with the tracked place uses its place in this frame's list; the corrections
    // made along the way give its place in the next frame's list. Comparing with the corrected
    // value would miss the tracked touch's own end when a touch ahead of it ends in the same frame.
    const int trackedPlace = validTouchIndex;
    // Touches ahead of the current one that leave the list after this frame.
    int leavingAhead = 0;
    for (int i = 0; i < count; ++i) {
        const Touch& t = touches[static_cast<std::size_t>(i)];
        const bool tracked = validTouch;
        if (t.phase == TouchPhase::Began && tracked) Log().Info("New touch : " + std::to_string(i));

        if (t.phase == TouchPhase::Began && !tracked && IsInsideShapeHolder(t.position)) {
            Log().Info("MOBILE");
            startTouchPosition = t.position;
            touchStartedFlag = true;
            validTouch = true;
            Log().Info("Valid Touch Start " + std::to_string(i));
            InputStartedFlag = true;
            validTouchIndex = i;
            // Touches ahead of it that end or are cancelled in this same frame are gone from the
            // next frame's list, so the new touch stands that many places nearer the front.
            for (int k = 0; k < leavingAhead; ++k) {
                --validTouchIndex;
                Log().Info("Valid Touch -- : " + std::to_string(validTouchIndex));
            }
        } else if (t.phase == TouchPhase::Ended && tracked && i == trackedPlace) {
            validTouchIndex = -1;
            endTouchPosition = t.position;
            touchStartedFlag = false;
            InputEndedFlag = true;
            validTouch = false;
            Log().Info("Valid Touch Ended " + std::to_string(i));
        } else if (t.phase == TouchPhase::Canceled && tracked && i == trackedPlace) {
            // A cancel is not an end: tracking goes on until the screen is bare. But the place
            // will soon hold another finger (or nothing), so the position stops being read.
            validTouchIndex = -1;
        } else if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) && tracked && i < trackedPlace &&
                   validTouchIndex > 0) {
            // A cancelled touch leaves the list just as an ended one does.
            --validTouchIndex;
            Log().Info("Valid Touch -- : " + std::to_string(validTouchIndex));
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) ++leavingAhead;
    }
    if (count == 0 && validTouch) {
        touchStartedFlag = false;
        validTouchIndex = -1;
        InputEndedFlag = true;
        validTouch = false;
        Log().Info("Valid Touch Ended due to no remaining touches");
    }
}

Vector2 PlayerInputManager::GetCurrentInputPosition() {
    if (validTouch) {
        // After a cancel of the tracked touch there may be no entry at its place; the last
        // position read stands in for it. Tap to place's held touch is its own list.
        if (tapMode_) {
            if (validTouchIndex >= 0 && validTouchIndex < static_cast<int>(tapTouch_.size()))
                currentInputPosition = tapTouch_[static_cast<std::size_t>(validTouchIndex)].position;
        } else {
            const TouchInput& touches = GetScene().Touches();
            if (validTouchIndex >= 0 && validTouchIndex < touches.TouchCount())
                currentInputPosition = touches.GetTouch(validTouchIndex).position;
        }
    }
    return currentInputPosition;
}

std::optional<int> PlayerInputManager::TrackedFinger() const {
    if (!validTouch || tapMode_) return std::nullopt;
    const TouchInput& touches = GetScene().Touches();
    if (validTouchIndex < 0 || validTouchIndex >= touches.TouchCount()) return std::nullopt;
    const Touch& t = touches.GetTouch(validTouchIndex);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return std::nullopt;
    return t.fingerId;
}

bool PlayerInputManager::InputStarted() {
    const bool f = InputStartedFlag;
    InputStartedFlag = false;
    return f;
}

bool PlayerInputManager::InputEnded() {
    const bool f = InputEndedFlag;
    InputEndedFlag = false;
    return f;
}

void PlayerInputManager::ResetInputFlags() {
    InputStartedFlag = false;
    InputEndedFlag = false;
    validTouch = false;
    validTouchIndex = -1;
}
