// Turns the raw touches into one tracked drag that begins in a shape holder's square.
//
// The tracked touch is known by its place in the platform's touch list, not by its finger: the
// list keeps an ended touch for the frame in which it ends and drops it after, so the scan lowers
// the tracked place whenever a touch ahead of it goes. The board reads the start and the end as
// flags that clear when read, and the finger's position on demand, on its fixed steps.
#pragma once

#include <functional>
#include <string>

#include "platform/Scene.h"

class PlayerInputManager : public BehaviourOf<PlayerInputManager> {
public:
    using SwipeAction = std::function<void(const std::string& direction)>;

    void OnFrameTick() override { HandleTouchInput(); }

    // The touch scan, once per frame tick: starts tracking a touch that begins in a holder square,
    // follows its place in the list, and raises the end flag when it ends or no touch is left.
    void HandleTouchInput();
    // Whether a screen point (pixels) lies strictly inside any holder square, converted through
    // the main camera as it stands now.
    bool IsInsideShapeHolder(Vector2 touchPos) const;
    // The holder (0, 1, 2) whose square holds the tracked touch's start point; -1 if none does.
    int GetShapeHolderIndex() const;
    // Whether a screen point lies strictly inside the square of holder `index`; false for any
    // index other than 0, 1 and 2.
    bool IsInsideShapeHolderIndex(int index, Vector2 touchPos) const;
    // While a touch is tracked, its screen position now (stored for later); otherwise the last
    // position stored, (0, 0) before the first tracked touch.
    Vector2 GetCurrentInputPosition();
    // A tracked touch began since the last call (read once).
    bool InputStarted();
    // The tracked touch ended since the last call (read once).
    bool InputEnded();
    // Forgets the tracked touch and both flags; the finger, if still down, is no longer followed.
    void ResetInputFlags();
    // A touch is being tracked.
    bool IsTouchDown() const { return validTouch; }
    Vector2 GetEndInputPosition() const { return endTouchPosition; }
    // Mouse presses reach the scan as a touch from the backend, so there is nothing to do here.
    void HandleMouseInputs() {}

    // The holder squares in world units; every bound is exclusive.
    struct Square {
        float minX, maxX, minY, maxY;
    };
    static constexpr Square kHolderSquares[3] = {
        {0.28f, 1.13f, -1.2f, -0.35f},
        {1.68f, 2.53f, -1.2f, -0.35f},
        {3.08f, 3.93f, -1.2f, -0.35f},
    };

private:
    bool InSquare(int index, Vector2 screenPos) const;

    Vector2 startTouchPosition{};
    Vector2 endTouchPosition{};
    [[maybe_unused]] float swipeThreshold = 50.0f;  // kept with the touch fields; no gesture reads it yet
    bool touchStartedFlag = false;
    SwipeAction OnSwipe;
    bool InputStartedFlag = false;
    bool InputEndedFlag = false;
    bool validTouch = false;
    int validTouchIndex = -1;
    Vector2 currentInputPosition{};
};
