// Turns the raw touches into one tracked drag that begins in a shape holder's square.
#pragma once

#include <functional>
#include <string>

#include "platform/Engine.h"

class PlayerInputManager : public BehaviourOf<PlayerInputManager> {
public:
    using SwipeAction = std::function<void(const std::string& direction)>;

    void OnFrameTick() override { HandleTouchInput(); }

    void HandleTouchInput();
    bool IsInsideShapeHolder(Vector2 touchPos) const;
    int GetShapeHolderIndex() const;
    bool IsInsideShapeHolderIndex(int index, Vector2 touchPos) const;
    Vector2 GetCurrentInputPosition();
    bool InputStarted();
    bool InputEnded();
    void ResetInputFlags();
    bool IsTouchDown() const { return validTouch; }
    Vector2 GetEndInputPosition() const { return endTouchPosition; }
    void HandleMouseInputs() {}

private:
    Vector2 startTouchPosition{};
    Vector2 endTouchPosition{};
    float swipeThreshold = 50.0f;
    bool touchStartedFlag = false;
    SwipeAction OnSwipe;
    bool InputStartedFlag = false;
    bool InputEndedFlag = false;
    bool validTouch = false;
    int validTouchIndex = -1;
    Vector2 currentInputPosition{};
};
