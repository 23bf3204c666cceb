// Touches: the engine's per-frame touch list, and the scan that tracks one drag from a holder square.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Scripts/CameraShake.h"
#include "engine/TouchQueue.h"
#include "tests/play_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(TouchQueue, BrokenPositionsNeverReachTheList) {
    struct Case {
        const char* what;
        Vector2 down;
        bool listed;
        Vector2 seen;
    };
    const Case cases[] = {
        {"NaN x", {kNaN, 10}, false, {}},
        {"NaN y", {10, kNaN}, false, {}},
        {"+inf", {kInf, 10}, false, {}},
        {"-inf y", {10, -kInf}, false, {}},
        {"huge", {1e30f, -1e30f}, true, {1e6f, -1e6f}},
        {"ordinary", {300, 700}, true, {300, 700}},
    };
    for (const Case& c : cases) {
        TouchQueue q;
        q.Down(1, c.down);
        q.BeginFrame();
        ASSERT_EQ(q.TouchCount(), c.listed ? 1 : 0) << c.what;
        if (!c.listed) {
            // Nothing to end later: the finger's up finds no touch.
            q.Up(1, {5, 5});
            q.BeginFrame();
            EXPECT_EQ(q.TouchCount(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(q.GetTouch(0).position, c.seen) << c.what;
    }

    // A listed finger keeps its last good position through broken moves and a broken lift.
    TouchQueue q;
    q.Down(1, {100, 200});
    q.BeginFrame();
    for (Vector2 bad : {Vector2{kNaN, 1}, Vector2{kInf, 1}, Vector2{1, -kInf}}) {
        q.Move(1, bad);
        q.BeginFrame();
        EXPECT_EQ(q.GetTouch(0).position, (Vector2{100, 200}));
        EXPECT_EQ(q.GetTouch(0).phase, TouchPhase::Stationary);
    }
    q.Up(1, {kNaN, kNaN});
    q.BeginFrame();
    EXPECT_EQ(q.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(q.GetTouch(0).position, (Vector2{100, 200}));
}

TEST(TouchQueue, ATapBetweenTwoFramesIsSeenAsBeganThenEnded) {
    TouchQueue q;
    q.Down(4, {10, 20});
    q.Up(4, {11, 21});
    q.BeginFrame();
    ASSERT_EQ(q.TouchCount(), 1);
    EXPECT_EQ(q.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(q.PointerPressedThisFrame());
    q.BeginFrame();
    ASSERT_EQ(q.TouchCount(), 1);
    EXPECT_EQ(q.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(q.GetTouch(0).position, (Vector2{11, 21}));
    EXPECT_TRUE(q.PointerReleasedThisFrame());
    q.BeginFrame();
    EXPECT_EQ(q.TouchCount(), 0);
}

TEST(TouchQueue, AnEndedTouchStaysOneFrameAndTheOnesBehindMoveUp) {
    TouchQueue q;
    constexpr int kFingers = 12;  // more than a phone reports; the list takes them all, in order
    for (int f = 0; f < kFingers; ++f) q.Down(f, {static_cast<float>(f), 0});
    q.BeginFrame();
    ASSERT_EQ(q.TouchCount(), kFingers);
    for (int i = 0; i < kFingers; ++i) EXPECT_EQ(q.GetTouch(i).fingerId, i);
    q.Up(3, {3, 0});
    q.Cancel(5);
    q.BeginFrame();
    ASSERT_EQ(q.TouchCount(), kFingers);
    EXPECT_EQ(q.GetTouch(3).phase, TouchPhase::Ended);
    EXPECT_EQ(q.GetTouch(5).phase, TouchPhase::Canceled);
    EXPECT_EQ(q.GetTouch(4).phase, TouchPhase::Stationary);
    q.BeginFrame();
    ASSERT_EQ(q.TouchCount(), kFingers - 2);
    EXPECT_EQ(q.GetTouch(3).fingerId, 4);
    EXPECT_EQ(q.GetTouch(4).fingerId, 6);
    // Out of range reads do not run past the list.
    EXPECT_EQ(q.GetTouch(kFingers).fingerId, 0);
    EXPECT_EQ(q.GetTouch(-1).fingerId, 0);
}

// The scan alone: the board is switched off so that nothing else reads the flags.
struct ScanFixture : PlayFixture {
    void StartScan() {
        Start();
        board->SetEnabled(false);
    }
    Vector2 PositionNow() { return camera->ScreenToWorld(input->GetCurrentInputPosition()); }
    bool Near(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f; }

    // The screen's centre converts to exactly the camera's x and y, so standing the camera on a
    // square's edge puts a touch exactly on it. The shake's glide back is switched off meanwhile.
    Vector2 AimCameraAt(Vector2 world) {
        camera->Object().GetComponent<CameraShake>()->SetEnabled(false);
        const Vector3 at = camera->Object().LocalPosition();
        camera->Object().SetLocalPosition(Vector3(world.x, world.y, at.z));
        return {540.0f, 960.0f};
    }
    void RestoreCamera() {
        const Vector3 at = camera->Object().LocalPosition();
        camera->Object().SetLocalPosition(Vector3(2.1f, 2.05f, at.z));
    }
};

TEST_F(ScanFixture, OnlyATouchThatBeginsStrictlyInsideASquareIsTracked) {
    StartScan();
    const float above = std::nextafter(-0.35f, -1.0f);  // the first float inside the top edge
    const float right = std::nextafter(0.28f, 1.0f);   // the first float inside the left edge
    struct Case {
        const char* what;
        Vector2 world;
        bool exact;  // the touch converts to exactly this world point
        int holder;  // -1: not tracked
    };
    const Case cases[] = {
        {"centre 0", HolderCentre(0), false, 0},
        {"centre 1", HolderCentre(1), false, 1},
        {"centre 2", HolderCentre(2), false, 2},
        {"left edge of 0", {0.28f, -0.775f}, true, -1},
        {"right edge of 0", {1.13f, -0.775f}, true, -1},
        {"top edge of 1", {2.105f, -0.35f}, true, -1},
        {"bottom edge of 2", {3.505f, -1.2f}, true, -1},
        {"one float inside the left edge of 0", {right, -0.775f}, true, 0},
        {"one float below the top edge of 2", {3.505f, above}, true, 2},
        {"between 0 and 1", {1.4f, -0.775f}, false, -1},
        {"on the board", {2.1f, 2.0f}, false, -1},
        {"below the squares", {0.705f, -1.3f}, false, -1},
    };
    int finger = 0;
    for (const Case& c : cases) {
        const Vector2 screen = c.exact ? AimCameraAt(c.world) : ToScreen(c.world);
        ASSERT_EQ(camera->ScreenToWorld(screen).x == c.world.x && camera->ScreenToWorld(screen).y == c.world.y, c.exact) << c.what;
        ++finger;
        session->Touches().Down(finger, screen);
        Frames(1);
        RestoreCamera();
        EXPECT_EQ(input->IsTouchDown(), c.holder >= 0) << c.what;
        EXPECT_EQ(input->InputStarted(), c.holder >= 0) << c.what;
        EXPECT_FALSE(input->InputStarted()) << c.what << ": the start is read once";
        if (c.holder >= 0) {
            if (c.exact) AimCameraAt(c.world);
            EXPECT_EQ(input->GetShapeHolderIndex(), c.holder) << c.what;
            RestoreCamera();
        } else {
            // Moving into a square later does not make it a drag.
            Move(finger, HolderCentre(1));
            Frames(1);
            EXPECT_FALSE(input->IsTouchDown()) << c.what;
        }
        session->Touches().Up(finger, screen);
        Frames(2);
        EXPECT_FALSE(input->IsTouchDown()) << c.what;
        EXPECT_EQ(input->InputEnded(), c.holder >= 0) << c.what;
        EXPECT_FALSE(input->InputEnded()) << c.what;
    }
    EXPECT_EQ(LogCount("Valid Touch Start 0"), 5);
    EXPECT_EQ(LogCount("Valid Touch Ended 0"), 5);
    EXPECT_EQ(LogCount("MOBILE"), 5);
}

TEST_F(ScanFixture, ASecondTouchInASquareIsLoggedAndNotTracked) {
    StartScan();
    Down(1, HolderCentre(0));
    Frames(1);
    ASSERT_TRUE(input->InputStarted());
    Down(2, HolderCentre(2));
    Frames(1);
    EXPECT_EQ(LogCount("New touch : 1"), 1);
    EXPECT_FALSE(input->InputStarted());
    EXPECT_EQ(input->GetShapeHolderIndex(), 0);
    Up(2, HolderCentre(2));
    Frames(2);
    EXPECT_TRUE(input->IsTouchDown());
    EXPECT_FALSE(input->InputEnded());
    Move(1, {1.0f, 1.0f});
    Frames(1);
    EXPECT_TRUE(Near(PositionNow(), {1.0f, 1.0f}));
    Up(1, {1.0f, 1.0f});
    Frames(1);
    EXPECT_EQ(LogCount("Valid Touch Ended 0"), 1);
    EXPECT_TRUE(input->InputEnded());
}

TEST_F(ScanFixture, TheTrackedPlaceFollowsTouchesLeavingAheadOfIt) {
    // Fingers 1 and 2 rest on the board ahead of the tracked finger 5 (begun in holder 1); finger 9
    // stays behind it on the board throughout. The fingers ahead leave either a frame after the
    // tracked one began or in the very frame it begins.
    enum class Leave { Ends, Cancels };
    struct Case {
        const char* what;
        int ahead;            // fingers ahead of the tracked one: 1 or 2
        Leave leave;
        bool inStartFrame;    // they leave in the frame in which the tracked touch begins
        bool trackedEndsToo;  // the tracked finger lifts in the same frame as they leave
        const char* logged;
    };
    const Case cases[] = {
        {"an ended touch ahead", 1, Leave::Ends, false, false, "Valid Touch -- : 0"},
        // A cancelled touch leaves the list just as an ended one; without the correction the
        // tracker would read the next finger's position.
        {"a cancelled touch ahead", 1, Leave::Cancels, false, false, "Valid Touch -- : 0"},
        {"two ended touches ahead", 2, Leave::Ends, false, false, "Valid Touch -- : 0"},
        // Both go in one frame while a third finger stays: the tracked end must still be seen.
        {"ahead and tracked end together", 1, Leave::Ends, false, true, "Valid Touch Ended 1"},
        // The tracked touch begins while the one ahead of it ends: from the next frame on it
        // stands one place nearer the front.
        {"a touch ahead ends as it begins", 1, Leave::Ends, true, false, "Valid Touch -- : 0"},
        {"a touch ahead is cancelled as it begins", 1, Leave::Cancels, true, false, "Valid Touch -- : 0"},
        {"two touches ahead end as it begins", 2, Leave::Ends, true, false, "Valid Touch -- : 0"},
    };
    const Vector2 aheadAt[] = {{2.0f, 2.0f}, {1.0f, 4.0f}};
    for (const Case& c : cases) {
        StartScan();
        for (int f = 0; f < c.ahead; ++f) Down(1 + f, aheadAt[f]);
        Frames(1);
        auto leaveAhead = [&] {
            for (int f = 0; f < c.ahead; ++f) {
                if (c.leave == Leave::Cancels) session->Touches().Cancel(1 + f);
                else Up(1 + f, aheadAt[f]);
            }
        };
        if (c.inStartFrame) leaveAhead();
        Down(5, HolderCentre(1));
        Frames(1);
        ASSERT_TRUE(input->InputStarted()) << c.what;
        ASSERT_EQ(LogCount("Valid Touch Start " + std::to_string(c.ahead)), 1) << c.what;
        Down(9, {3.0f, 4.0f});
        Frames(1);
        if (!c.inStartFrame) leaveAhead();
        if (c.trackedEndsToo) Up(5, {2.5f, 1.5f});
        Frames(1);
        EXPECT_EQ(LogCount(c.logged), 1) << c.what;
        if (c.trackedEndsToo) {
            EXPECT_FALSE(input->IsTouchDown()) << c.what;
            EXPECT_TRUE(input->InputEnded()) << c.what;
            session.reset();
            continue;
        }
        Move(5, {1.5f, 3.0f});
        Move(9, {3.5f, 4.5f});
        Frames(1);
        EXPECT_TRUE(input->IsTouchDown()) << c.what;
        EXPECT_TRUE(Near(PositionNow(), {1.5f, 3.0f})) << c.what << ": still the tracked finger";
        // Its own end is seen at the place it now holds, with the finger behind it still down.
        Up(5, {1.6f, 3.1f});
        Frames(1);
        EXPECT_EQ(LogCount("Valid Touch Ended 0"), 1) << c.what;
        EXPECT_TRUE(input->InputEnded()) << c.what;
        EXPECT_TRUE(Near(PositionNow(), {1.5f, 3.0f})) << c.what << ": the last position read stands";
        session.reset();
    }
}

TEST_F(ScanFixture, ACancelledTrackedTouchEndsOnlyWhenNoTouchIsLeft) {
    StartScan();
    Down(1, HolderCentre(0));  // place 0, tracked
    Frames(1);
    Down(2, {3.0f, 3.0f});     // place 1, behind it
    Frames(1);
    Move(1, {0.9f, 1.0f});
    Frames(1);
    ASSERT_TRUE(Near(PositionNow(), {0.9f, 1.0f}));
    session->Touches().Cancel(1);
    Frames(2);
    EXPECT_TRUE(input->IsTouchDown());
    EXPECT_FALSE(input->InputEnded());
    // Finger 2 now stands at the tracked place; its moves must not become the drag's.
    Move(2, {3.5f, 2.0f});
    Frames(1);
    EXPECT_TRUE(Near(PositionNow(), {0.9f, 1.0f}));
    Up(2, {3.5f, 2.0f});
    Frames(1);
    EXPECT_TRUE(input->IsTouchDown()) << "the lifted finger is still listed this frame";
    EXPECT_EQ(LogCount("Valid Touch Ended due to no remaining touches"), 0);
    Frames(1);
    EXPECT_EQ(LogCount("Valid Touch Ended due to no remaining touches"), 1);
    EXPECT_FALSE(input->IsTouchDown());
    EXPECT_TRUE(input->InputEnded());
    EXPECT_TRUE(Near(PositionNow(), {0.9f, 1.0f}));

    // A lone tracked touch that is cancelled leaves no entry at its place: the last position stands.
    Down(5, HolderCentre(2));
    Frames(1);
    input->GetCurrentInputPosition();
    session->Touches().Cancel(5);
    Frames(1);
    EXPECT_TRUE(Near(PositionNow(), HolderCentre(2)));
    Frames(1);
    EXPECT_FALSE(input->IsTouchDown());
    EXPECT_EQ(LogCount("Valid Touch Ended due to no remaining touches"), 2);
}

TEST_F(ScanFixture, AResetDropsTheHeldTouchAndTheNextOneIsTrackedAgain) {
    StartScan();
    Down(1, HolderCentre(0));
    Frames(1);
    Move(1, {1.0f, 2.0f});
    Frames(1);
    const Vector2 last = PositionNow();
    input->ResetInputFlags();
    EXPECT_FALSE(input->IsTouchDown());
    EXPECT_FALSE(input->InputStarted());
    Move(1, {2.0f, 3.0f});
    Up(1, {2.0f, 3.0f});
    Frames(3);
    EXPECT_FALSE(input->InputEnded());
    EXPECT_TRUE(Near(PositionNow(), last)) << "nothing tracked: the last position read stands";
    Down(2, HolderCentre(1));
    Frames(1);
    EXPECT_TRUE(input->IsTouchDown());
    EXPECT_TRUE(input->InputStarted());
    EXPECT_EQ(input->GetShapeHolderIndex(), 1);
}

TEST_F(ScanFixture, TheSquaresAreTestedWhereTheCameraStandsNow) {
    StartScan();
    const Vector2 screen = ToScreen(HolderCentre(0));
    EXPECT_TRUE(input->IsInsideShapeHolderIndex(0, screen));
    EXPECT_FALSE(input->IsInsideShapeHolderIndex(1, screen));
    EXPECT_FALSE(input->IsInsideShapeHolderIndex(3, screen));
    EXPECT_FALSE(input->IsInsideShapeHolderIndex(-1, screen));
    Vector3 at = board->mainCamera.Object()->LocalPosition();
    board->mainCamera.Object()->SetLocalPosition(at + Vector3(0.5f, 0.0f, 0.0f));  // a shake carries the squares away
    EXPECT_FALSE(input->IsInsideShapeHolderIndex(0, screen));
    EXPECT_FALSE(input->IsInsideShapeHolder(screen));
}

}  // namespace
