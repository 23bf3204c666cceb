#include "Scripts/PlayerInputManager.h"

#include <string>

#include "platform/Touch.h"

bool PlayerInputManager::InSquare(int index, Vector2 screenPos) const {
    if (index < 0 || index > 2) return false;
    const Camera* camera = GetScene().MainCamera();
    if (!camera) return false;
    // Converted now, not at the touch's start: a camera shake moves the squares under the finger.
    const Vector2 w = camera->ScreenToWorld(screenPos);
    const Square& s = kHolderSquares[index];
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

void PlayerInputManager::HandleTouchInput() {
    const TouchInput& touches = GetScene().Touches();
    const int count = touches.TouchCount();
    // Every comparison with the tracked place uses its place in this frame's list; the corrections
    // made along the way give its place in the next frame's list. Comparing with the corrected
    // value would miss the tracked touch's own end when a touch ahead of it ends in the same frame.
    const int trackedPlace = validTouchIndex;
    // Touches ahead of the current one that leave the list after this frame.
    int leavingAhead = 0;
    for (int i = 0; i < count; ++i) {
        const Touch& t = touches.GetTouch(i);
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
        const TouchInput& touches = GetScene().Touches();
        // After a cancel of the tracked touch there may be no entry at its place; the last
        // position read stands in for it.
        if (validTouchIndex >= 0 && validTouchIndex < touches.TouchCount())
            currentInputPosition = touches.GetTouch(validTouchIndex).position;
    }
    return currentInputPosition;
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
