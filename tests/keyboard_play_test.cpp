// Keyboard play in the real scene, headless: each key through the engine's key feed, played as the
// keyboard's own finger and as taps, and what the board does with it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/SessionInput.h"
#include "scene/GameScene.h"
#include "services/LocalAdService.h"
#include "tests/play_fixture.h"

namespace {

// Runs the play scene with no window and feeds it keys, then reads the board, holders, preview and
// touch state to see what they did. Press only queues keys on the engine; the tests call Frames
// afterwards so the game can act on them, and that gap lets a test send several presses within one
// frame. Held and Falling tell the two stages of a shape apart: carried by the keyboard's finger,
// or released onto the board. Tests begin with StartWithHolders, since a digit needs a filled
// holder to pick from.
struct KeyboardFixture : PlayFixture {
    // Runs at most 90 frames for the holders to fill. A failed ASSERT here returns from this
    // helper only, so the calling test still goes on, already marked as failed.
    void StartWithHolders(unsigned long long seed = 1) {
        Start(true, seed);
        for (int n = 0; n < 90 && !HoldersAllFilled(); ++n) Frames(1);
        ASSERT_TRUE(HoldersAllFilled());
    }
    void Press(Key key, int times = 1) {
        for (int i = 0; i < times; ++i) session->GetEngine().Keys().Press(key);
    }
    bool Falling() { return !PixelBoardAccess::shapePixelsList(*board)->empty(); }
    // Gives the landing and the organizing after it up to 600 frames, then two more so the game
    // can react to the quiet board.
    void WaitUntilQuiet() {
        for (int n = 0; n < 600 && (Falling() || PixelBoardAccess::isOrganizing(*board)); ++n) Frames(1);
        ASSERT_FALSE(Falling());
        Frames(2);
    }
    // Returns -100 when the middle index does not fit the preview, a place no test expects, so a
    // missing shape fails the comparison instead of reading out of range. The sign is tested
    // before the cast, because a negative index would turn into a huge one.
    float MiddleX() {
        auto& p = Preview();
        const int m = PixelBoardAccess::tempTetrminoMiddleIndex(*board);
        return m >= 0 && static_cast<std::size_t>(m) < p.size() ? p[static_cast<std::size_t>(m)]->WorldPosition().x : -100.0f;
    }
    // With no preview the starting 10 comes back, well past the right wall, so a check against the
    // left wall fails.
    float LeftMostPreviewX() {
        float x = 10.0f;
        for (SceneObject* g : Preview()) x = std::min(x, g->WorldPosition().x);
        return x;
    }
    // All four signs must agree: the board names this holder, a finger is down, the preview is
    // drawn, and the holder no longer shows its own copy.
    bool Held(int holder) {
        return PixelBoardAccess::shapeHolderIndex(*board) == holder && input->IsTouchDown() && PreviewShown() &&
               !Holder(holder).Shown();
    }
};

struct KeyboardPick : KeyboardFixture, ::testing::WithParamInterface<int> {};

TEST_P(KeyboardPick, ADigitPicksItsHolderAndCarriesItsShapeOverTheMiddleOfTheBoard) {
    const int holder = GetParam();
    StartWithHolders();
    Press(holder == 0 ? Key::One : holder == 1 ? Key::Two : Key::Three);
    Frames(3);
    EXPECT_TRUE(Held(holder));
    EXPECT_NEAR(MiddleX(), 2.1f, 1e-4) << "the board's middle, before any arrow";
    EXPECT_TRUE(MarkerShown());
    for (int other = 0; other < 3; ++other) {
        if (other == holder) continue;
        EXPECT_TRUE(HolderAtRest(other)) << "holder " << other;
    }
}
INSTANTIATE_TEST_SUITE_P(Holders, KeyboardPick, ::testing::Values(0, 1, 2));

TEST_F(KeyboardFixture, PickingAnotherHolderPutsTheFirstShapeBackAndTheSameDigitPicksItAgain) {
    StartWithHolders();
    // Kept to compare by identity later: the same picture means the shape went back, not that a
    // new one was dealt.
    const auto picture0 = Holder(0).GetPicture();
    Press(Key::One);
    Frames(3);
    ASSERT_TRUE(Held(0));
    Press(Key::Three);
    Frames(4);
    EXPECT_TRUE(Held(2));
    EXPECT_TRUE(HolderAtRest(0));
    EXPECT_EQ(Holder(0).GetPicture(), picture0) << "put back, not dropped";
    EXPECT_FALSE(Falling());

    // The digit of the shape already in hand must neither drop it nor leave the hand empty.
    Press(Key::Three);
    Frames(4);
    EXPECT_TRUE(Held(2)) << "picked again after going back";
    EXPECT_FALSE(Falling());
}

TEST_F(KeyboardFixture, ArrowsMoveTheHeldShapeAColumnAPressAndStopAtTheWallsWithoutDeadPresses) {
    StartWithHolders();
    Press(Key::Right, 5);
    Frames(2);
    EXPECT_FALSE(input->IsTouchDown()) << "nothing held: arrows do nothing";
    EXPECT_TRUE(Preview().empty());

    Press(Key::Two);
    Frames(3);
    ASSERT_TRUE(Held(1));
    const float start = MiddleX();
    Press(Key::Right);
    Frames(1);
    EXPECT_NEAR(MiddleX(), start + 0.05f, 1e-4);
    // Key repeat: three presses between two frames move three columns.
    Press(Key::Left, 3);
    Frames(1);
    // One column is 0.05, so one press right and three left give 0.05 - 0.15 = -0.1 from the
    // start.
    EXPECT_NEAR(MiddleX(), start - 0.1f, 1e-4);

    // 200 presses ask for 10 units, far wider than the board. The surplus has to be thrown away at
    // the wall; if it were stored up, the single Left below would only eat into it and the shape
    // would stand still.
    Press(Key::Right, 200);
    Frames(1);
    EXPECT_NEAR(RightMostPreviewX(), 4.19f, 1e-4);
    Press(Key::Left);
    Frames(1);
    EXPECT_NEAR(RightMostPreviewX(), 4.14f, 1e-4) << "the first press back from the wall moves it";
    Press(Key::Left, 200);
    Frames(1);
    EXPECT_NEAR(LeftMostPreviewX(), 0.0f, 1e-4);
    Press(Key::Right);
    Frames(1);
    EXPECT_NEAR(LeftMostPreviewX(), 0.05f, 1e-4);
    EXPECT_TRUE(Held(1));
}

struct KeyboardDrop : KeyboardFixture, ::testing::WithParamInterface<Key> {};

TEST_P(KeyboardDrop, DropsTheShapeAsAFingerReleasedAtTheAimWould) {
    // The same deal in a second session, dragged by a finger frame for frame as the keys go.
    TempDir touchDir;
    // Declared after its folder, so the session is destroyed first. Seed 9 matches
    // StartWithHolders below; different deals would make the final comparison meaningless.
    auto touched = StartSession(touchDir.Path(), 9);
    ASSERT_TRUE(touched);
    touched->Prefs().SetInt("TutorialPassed", 1);
    StartWithHolders(9);
    // The wait for the holders takes a varying number of frames, so the second session is run by
    // the first one's frame count. From here on both advance by equal steps.
    touched->RunFrames(session->GetEngine().GameClock().FrameCount());
    const Camera& otherCamera = *touched->GetEngine().MainCamera();

    Press(Key::Two);
    touched->Touches().Down(3, otherCamera.WorldToScreen(layout::kHolderCentres[1]));
    Frames(1);
    touched->RunFrames(1);
    Press(Key::Right, 10);  // from the middle, 2.1, to 2.6
    touched->Touches().Move(3, otherCamera.WorldToScreen({2.6f, 2.5f}));
    Frames(1);
    touched->RunFrames(1);
    Press(GetParam());
    // Released exactly where the last Move left it, so letting go does not shift the aim.
    touched->Touches().Up(3, otherCamera.WorldToScreen({2.6f, 2.5f}));
    Frames(2);
    touched->RunFrames(2);
    EXPECT_TRUE(Falling());
    EXPECT_EQ(Holder(1).GetPicture(), nullptr) << "the holder is used";
    EXPECT_FALSE(input->IsTouchDown());
    Frames(400);
    touched->RunFrames(400);

    PixelBoard* other = FindBoard(touched->GetEngine());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(Falling());
    // Two empty boards would also compare equal, so some sand must have settled before the grids
    // are compared cell by cell.
    EXPECT_GT(OccupiedCells(), 0);
    EXPECT_EQ(board->CellGrid().States(), other->CellGrid().States());
}
INSTANTIATE_TEST_SUITE_P(SpaceAndEnter, KeyboardDrop, ::testing::Values(Key::Space, Key::Enter),
                         [](const auto& info) { return std::string(info.param == Key::Space ? "Space" : "Enter"); });

TEST_F(KeyboardFixture, APickWhileAShapeFallsWaitsForTheLandingAndADropWithNothingHeldDoesNothing) {
    StartWithHolders();
    Press(Key::Space);
    Press(Key::Enter);
    Frames(3);
    EXPECT_FALSE(Falling());
    EXPECT_FALSE(input->IsTouchDown());

    Press(Key::One);
    Frames(1);
    // No frame runs between Space and Two, so the pick arrives together with the drop and has to
    // be remembered until the landing.
    Press(Key::Space);
    // At once, as a player types "Space, 2": the game takes no finger while the shape falls.
    Press(Key::Two);
    Frames(3);
    ASSERT_TRUE(Falling());
    EXPECT_FALSE(input->IsTouchDown());
    WaitUntilQuiet();
    Frames(3);
    EXPECT_TRUE(Held(1)) << "picked in the first frame after the landing";
}

TEST_F(KeyboardFixture, EscapeOpensAndClosesTheSettingsPuttingAHeldShapeBackFirst) {
    StartWithHolders();
    Press(Key::One);
    Frames(3);
    ASSERT_TRUE(Held(0));
    Press(Key::Escape);
    Frames(3);
    EXPECT_TRUE(IsShown(GetScene(), "SettingsScreen"));
    EXPECT_TRUE(HolderAtRest(0));
    EXPECT_NE(Holder(0).GetPicture(), nullptr);
    EXPECT_FALSE(Falling());
    Press(Key::Escape);
    Frames(3);
    EXPECT_FALSE(IsShown(GetScene(), "SettingsScreen"));
    EXPECT_TRUE(IsShown(GetScene(), "SettingsBtn"));
}

TEST_F(KeyboardFixture, EscapePressesNothingThatATapCouldNotReachUnderAnAd) {
    StartWithHolders();
    session->Ads().LoadRewarded();
    // Leaves the rewarded ad time to load before it is shown; the ASSERT on IsShowing below stops
    // the test if it did not.
    Frames(40);
    session->Ads().ShowRewarded();
    Frames(2);
    ASSERT_TRUE(session->Ads().IsShowing());
    ASSERT_TRUE(IsShown(GetScene(), "SettingsBtn")) << "shown, but under the ad";
    Press(Key::Escape);
    Frames(3);
    EXPECT_FALSE(IsShown(GetScene(), "SettingsScreen"));
    Press(Key::One);
    Frames(3);
    EXPECT_FALSE(input->IsTouchDown()) << "no shape is picked up through the ad";
}

}  // namespace
