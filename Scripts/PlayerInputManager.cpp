#include "Scripts/PlayerInputManager.h"

// The touch scan arrives with play control; until then no drag starts.
void PlayerInputManager::HandleTouchInput() {}
bool PlayerInputManager::IsInsideShapeHolder(Vector2) const { return false; }
int PlayerInputManager::GetShapeHolderIndex() const { return -1; }
bool PlayerInputManager::IsInsideShapeHolderIndex(int, Vector2) const { return false; }
Vector2 PlayerInputManager::GetCurrentInputPosition() { return currentInputPosition; }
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
