// Turns the raw touches into one tracked drag that begins in a shape holder's square.
//
// The tracked touch is known by its place in the platform's touch list, not by its finger: the
// list keeps an ended touch for the frame in which it ends and drops it after, so the scan lowers
// the tracked place whenever a touch ahead of it goes. The board reads the start and the end as
// flags that clear when read, and the finger's position on demand, on its fixed steps.
//
// Tap to place (the settings switch, stored as "TapToPlace", 1 on): for players who cannot drag,
// taps steer one held touch of the game's own in place of the finger, and the scan follows that
// touch just as it follows a finger. A tap on a holder puts it down there (the shape is picked
// up), and the next frame moves it over the board to the column of the last board tap, or the
// middle; a tap on the board moves it to that point, a tap on the column where it stands (a second
// tap on the same column) lifts it there (the shape drops), and a tap on the holder again lifts it
// back in its square (the shape goes back). Other taps below the board, and taps on the other
// holders while one is held, change nothing. The board's drag, preview and release take it as any
// drag, so shapes, clamps and log lines are those of a drag to the same point.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/HolderGeometry.h"
#include "engine/SceneObject.h"
#include "platform/Touch.h"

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
    // The finger of the tracked touch, while one is tracked and a finger of the device drives it.
    std::optional<int> TrackedFinger() const;
    Vector2 GetEndInputPosition() const { return endTouchPosition; }
    // Mouse presses reach the scan as a touch from the backend, so there is nothing to do here.
    void HandleMouseInputs() {}


    // Whether the tap-to-place switch is on.
    bool TapToPlace() const;
    // Tap to place is holding a shape (picked up and not yet dropped or put back).
    bool TapHolding() const { return tapHolding_; }

    // Board columns are this far apart in world units; a finger above kOverBoardY is over the board.
    static constexpr float kColumnWidth = 0.05f;
    static constexpr float kOverBoardY = -0.4f;

private:
    bool InSquare(int index, Vector2 screenPos) const;
    // The scan proper, over the touch list given.
    void Scan(const std::vector<Touch>& touches);
    // Tap to place: turns this frame's taps into the held touch's next state.
    void SteerTapTouch();
    void ForgetTapTouch();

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

    std::vector<Touch> scanned_;       // this frame's touch list as the scan saw it
    std::vector<Touch> tapTouch_;      // tap to place: the held touch, or nothing
    bool tapMode_ = false;
    bool tapHolding_ = false;
    int tapHolder_ = -1;
    std::optional<Vector2> tapMoveNext_;  // where the held touch goes next frame (after a pick-up)
    bool tapLiftNext_ = false;            // the held touch lifts next frame
    std::optional<Vector2> lastBoardTap_;
};
