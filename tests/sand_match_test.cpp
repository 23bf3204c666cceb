// Matching: which regions count, the clear with its points and effects, chains and combo bookkeeping.
#include <functional>
#include <set>
#include <tuple>

#include "Scripts/WallAnim.h"
#include "platform/Preferences.h"
#include "services/LoggedVibration.h"
#include "tests/sand_fixture.h"

namespace {

using SandMatch = SandBoard;

// The cast holds because the session's vibration service is a LoggedVibration. The count is a
// running total, so a caller compares two readings rather than expecting a fixed number.
int Pops(GameSession& s) { return static_cast<LoggedVibration*>(s.GetEngine().GetServices().vibration)->PopCount(); }

// Adds each bool as 0 or 1, so the result is the number of marked cells, which is the size of a
// region.
int Count(const PixelBoard::Grid<bool>& g) {
    int n = 0;
    for (auto& row : g)
        for (bool b : row) n += b;
    return n;
}

// Calls the region search directly on sand just laid, without a settling or clearing routine.
// Nothing falls or vanishes first, so even a staircase with air under it can be tested as it was
// laid.
TEST_F(SandMatch, WhichBoardsHoldARegion) {
    struct Case {
        const char* name;
        std::function<void(SandBoard&)> lay;
        int cells;  // size of the region found, 0 for none
    };
    // The board is 85 columns wide, so 85 is the smallest region that can reach from column 0 to
    // column 84. The staircase has one grain per column and still counts, which shows that cells
    // touching only at a corner are connected.
    const std::vector<Case> cases = {
        {"empty board", [](SandBoard&) {}, 0},
        {"band in row 0", [](SandBoard& t) { t.Row(0, 2); }, 85},
        {"staircase, one row up per column", [](SandBoard& t) { for (int i = 0; i < 85; ++i) t.Grain(i, i, 1); }, 85},
        {"reaches column 83 only, however large",
         [](SandBoard& t) { for (int r = 0; r < 103; ++r) t.Row(r, 1, 0, 83); }, 0},
        {"nothing on the left wall", [](SandBoard& t) { t.Row(0, 1, 1, 84); }, 0},
        {"colours alternate", [](SandBoard& t) { for (int c = 0; c < 85; ++c) t.Grain(0, c, c % 2); }, 0},
        {"a Blocked cell breaks the band",
         [](SandBoard& t) { t.Row(0, 1, 0, 39); t.Block(0, 40); t.Row(0, 1, 41, 84); }, 0},
        {"a detour over the Blocked cell joins it",
         [](SandBoard& t) {
             // Columns 0 to 39 give 40 grains, 41 to 84 give 44, and the grain at (1, 40) makes
             // 85. It touches (0, 39) and (0, 41) only diagonally.
             t.Row(0, 1, 0, 39);
             t.Block(0, 40);
             t.Row(0, 1, 41, 84);
             t.Grain(1, 40, 1);
         }, 85},
        {"lowest start row wins: row 0 only",
         [](SandBoard& t) { t.Row(0, 1); t.Row(1, 2); }, 85},
        {"a failed region below, a full one above: the whole upper one",
         [](SandBoard& t) {
             for (int r = 0; r < 5; ++r) t.Row(r, 0, 0, 60);  // big, touches the left wall in five rows
             // The row holds 85 grains, and the 11 laid on its left end make 96. The extra ones
             // are not needed for the crossing, but the region takes in all connected grains of
             // the colour.
             t.Row(5, 1);
             t.Row(6, 1, 0, 10);
         }, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.lay(*this);
        auto region = PixelBoardAccess::IsConnectedEdgeToEdge(*board);
        EXPECT_EQ(region ? Count(*region) : 0, c.cells);
    }
}

// The multiplier is the combo after this clear, capped at 7. A combo of 2 before gives 3 * 85 =
// 255, 6 gives 7 * 85 = 595, and 9 makes a combo of 10 but still pays 595. The combo count itself
// goes on past the cap.
TEST_F(SandMatch, BandClearScoresTheCappedComboPerGrainWithItsEffects) {
    struct Case {
        int comboBefore;
        int vibrationPref;  // -1: no key stored
        int score;
        int pops;
    };
    // The vibration values cover a missing key, on and off. Only a stored 1 gives a pop, so a
    // missing key behaves as off.
    const Case cases[] = {{0, -1, 85, 0}, {2, 1, 255, 1}, {6, 0, 595, 0}, {9, 1, 595, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comboBefore);
        Fresh();
        auto& prefs = session->GetEngine().Prefs();
        if (c.vibrationPref >= 0) {
            prefs.SetInt("VibrationToggle", c.vibrationPref);
        } else {
            prefs.DeleteKey("VibrationToggle");
        }
        PixelBoardAccess::comboCount(*board) = c.comboBefore;
        // Starts above zero so that the reset to 0 made by the clear can be seen.
        PixelBoardAccess::NoRowsMatchCounter(*board) = 2;
        Row(0, 2);
        std::set<SceneObject*> band;
        std::set<std::tuple<float, float, float>> shades;
        for (int col = 0; col < kCols; ++col) {
            // The grains and their colours are collected before the check, because the clear
            // empties the cells and the grid no longer leads to them.
            band.insert(Grains()[0][col]);
            const Color k = Grains()[0][col]->GetComponent<SpriteView>()->GetColor();
            shades.insert({k.r, k.g, k.b});
        }
        // The walls must light up in the drawn shade of the grain at (0, 0), not in the plain
        // palette colour, so the comparison below is exact.
        const Color flash = Grains()[0][0]->GetComponent<SpriteView>()->GetColor();
        const int popsBefore = Pops(*session);
        // The routine runs up to its first wait inside this call, so everything down to the next
        // Frames is checked with no frame passed.
        StartCheck();

        EXPECT_TRUE(RowIs(0, CellState::Empty));
        EXPECT_EQ(PixelBoardAccess::score(*board), c.score);
        EXPECT_EQ(PixelBoardAccess::comboCount(*board), c.comboBefore + 1);
        EXPECT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), 0);
        EXPECT_EQ(Pops(*session) - popsBefore, c.pops);
        EXPECT_TRUE(PixelBoardAccess::organizeIsPaused(*board));
        EXPECT_TRUE(PixelBoardAccess::fallingIsPaused(*board));
        // Guards the test itself: with a single shade in the row, a match made by drawn colour
        // instead of colour number would pass unnoticed.
        EXPECT_GT(shades.size(), 1u) << "shades of one colour number match each other";
        auto* walls = board->WallAnim.Object()->GetComponent<WallAnim>();
        EXPECT_EQ(walls->LeftWall->GetComponent<SpriteView>()->GetColor(), flash);
        EXPECT_EQ(walls->RightWall->GetComponent<SpriteView>()->GetColor(), flash);
        // The grains are handed to their vanishing clip, which removes them; nothing destroys them directly.
        for (SceneObject* g : band) {
            EXPECT_FALSE(g->IsDestroyed());
            EXPECT_TRUE(g->GetComponent<Animation>()->IsEnabled());
        }
        // The clips were enabled in the call, but the state they play is read after a frame has
        // run.
        Frames(1);
        EXPECT_EQ(board->WallAnim.Object()->GetComponent<Animation>()->CurrentState(), "MatchEffect");
        EXPECT_EQ((*band.begin())->GetComponent<Animation>()->CurrentState(), "Destroy");
        Frames(10);
        int left = 0;
        // Compares addresses only. The grains in the set may be gone by now, so they must not be
        // dereferenced here.
        for (const auto& child : board->Object().Children()) left += band.count(child.get());
        EXPECT_EQ(left, 0);

        // One second of game time later the pause ends and the chain goes on.
        Frames(19);
        // 1 + 10 + 19 = 30 frames since the clear, which is one second at the session's frame
        // rate.
        EXPECT_FALSE(PixelBoardAccess::fallingIsPaused(*board));
        EXPECT_FALSE(PixelBoardAccess::organizeIsPaused(*board));
        EXPECT_TRUE(PixelBoardAccess::turnComboFlag(*board));
    }
}

TEST_F(SandMatch, AClearCountsTheScoreUpOnceOverItsSecond) {
    Frames(31);  // the start's own count-up is over
    // The clear raises the combo to 1, so the two rows pay 2 * 85 * 1 = 170.
    PixelBoardAccess::comboCount(*board) = 0;
    Row(0, 2);
    Row(1, 2);
    StartCheck();
    ASSERT_EQ(PixelBoardAccess::score(*board), 170);
    // One count-up for the clear: a frame in, the label has closed a small part of the gap (one
    // count-up per cleared column would close nearly all of it at once).
    Frames(1);
    // Tells the shown number apart from the real score: the score jumps to 170 at once, while the
    // label's number has to climb there.
    EXPECT_LT(PixelBoardAccess::tempScoreInt(*board), 30);
    int previous = PixelBoardAccess::tempScoreInt(*board);
    for (int frame = 0; frame < 25; ++frame) {
        Frames(1);
        EXPECT_GE(PixelBoardAccess::tempScoreInt(*board), previous) << frame;
        previous = PixelBoardAccess::tempScoreInt(*board);
    }
    // With the frames above this makes 36, a few more than the 30 of the count-up, so the label
    // has reached its end.
    Frames(10);
    EXPECT_EQ(board->scoreString->text, "170");
    EXPECT_EQ(GetScene().Prefs().GetInt("HighScore"), 170);
}

// The first case stays under the bound: 1000 below plus 595 leaves 405. The second would pass it
// by 585 and stops on it, and the third is already there and stays.
TEST_F(SandMatch, TheScoreStopsAtItsBoundInsteadOfWrapping) {
    struct Case {
        int before;
        int after;
    };
    // A band of 85 grains at combo 7 pays 595 points.
    for (const Case c : {Case{PixelBoard::kMaxScore - 1000, PixelBoard::kMaxScore - 405},
                         Case{PixelBoard::kMaxScore - 10, PixelBoard::kMaxScore}, Case{PixelBoard::kMaxScore, PixelBoard::kMaxScore}}) {
        SCOPED_TRACE(c.before);
        Fresh();
        PixelBoardAccess::score(*board) = c.before;
        // The clear adds one, which gives the combo of 7 that pays the full 595.
        PixelBoardAccess::comboCount(*board) = 6;
        Row(0, 2);
        StartCheck();
        EXPECT_EQ(PixelBoardAccess::score(*board), c.after);
        Frames(40);
        EXPECT_EQ(PixelBoardAccess::score(*board), c.after);
    }
}

TEST_F(SandMatch, TwoRowChainClearsRowZeroThenDropsAndClearsRowOne) {
    Row(0, 1);
    Row(1, 2);
    std::set<SceneObject*> upper;
    // Remembers the upper grains by address now, since after the fall they can't be found through
    // row 1.
    for (int c = 0; c < kCols; ++c) upper.insert(Grains()[1][c]);
    // The sand is already at rest, so settling finds nothing to move and goes on to the match
    // check within this same call.
    StartSettling();
    EXPECT_EQ(PixelBoardAccess::comboCount(*board), 1);
    EXPECT_TRUE(RowIs(0, CellState::Empty));
    EXPECT_TRUE(RowIs(1, CellState::Occupied)) << "hangs in the air during the pause";
    EXPECT_EQ(PixelBoardAccess::score(*board), 85);

    // One frame short of the pause: the upper row must not have moved yet.
    Frames(29);
    EXPECT_TRUE(RowIs(1, CellState::Occupied));
    Frames(1);  // the pause ends: settling drops the row, comes to rest and checks again
    Frames(2);
    EXPECT_EQ(PixelBoardAccess::comboCount(*board), 2);
    // The second clear of the chain is paid at combo 2, so the total is 85 + 170 = 255.
    EXPECT_EQ(PixelBoardAccess::score(*board), 85 + 2 * 85);
    EXPECT_EQ(OccupiedCount(), 0);
    // Those were the grains of row 1, fallen into row 0 before they went.
    for (SceneObject* g : upper) EXPECT_TRUE(g->GetComponent<Animation>()->IsEnabled());

    // The chain ends with a check that finds nothing; inside a chain it does not count.
    Frames(40);
    EXPECT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), 0);
    EXPECT_EQ(PixelBoardAccess::comboCount(*board), 2);
}

TEST_F(SandMatch, EmptyChecksAfterALandingCountUpAndTheFourthEndsTheCombo) {
    Row(0, 2);
    StartSettling();
    // 45 frames outlast the 30-frame pause, which leaves the combo at 1 and the counter at 0 as
    // the starting point for the steps below.
    Frames(45);  // the clear, its pause, and the chain's empty check
    ASSERT_EQ(PixelBoardAccess::comboCount(*board), 1);
    ASSERT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), 0);

    struct Step {
        int combo;
        int counter;
    };
    // Three empty checks keep the combo while the counter climbs to 3. The fourth sets the combo
    // to 0 and leaves the counter at 1, not 0, so the next one makes it 2.
    const Step after[] = {{1, 1}, {1, 2}, {1, 3}, {0, 1}, {0, 2}};
    PixelBoardAccess::turnComboFlag(*board) = false;  // as a landing leaves it
    for (const Step& s : after) {
        StartCheck();
        EXPECT_EQ(PixelBoardAccess::comboCount(*board), s.combo);
        EXPECT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), s.counter);
        Frames(1);
    }
}

// The band would clear in a running game. With the flag up the check changes nothing: the combo
// keeps its 3 and the counter stays 0, so this is not counted as an empty check either.
TEST_F(SandMatch, GameOverLeavesTheBandOnTheBoard) {
    PixelBoardAccess::gameOverFlag(*board) = true;
    PixelBoardAccess::comboCount(*board) = 3;
    Row(0, 2);
    StartCheck();
    EXPECT_TRUE(RowIs(0, CellState::Occupied));
    EXPECT_EQ(PixelBoardAccess::score(*board), 0);
    EXPECT_EQ(PixelBoardAccess::comboCount(*board), 3);
    EXPECT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), 0);
    EXPECT_FALSE(PixelBoardAccess::organizeIsPaused(*board));
}

TEST_F(SandMatch, FreeBombAtCombosEightFifteenTwentyWithAFullBottomRowAndShakeFromTheSecond) {
    struct Case {
        int combo;  // the combo this clear makes
        bool rowZeroFull;
        bool bomb;
        bool shake;
    };
    // Combos 10 and 11 are there to show that the bomb follows a list of fixed combos and not a
    // regular step. Combo 8 appears twice, the second time with a hole at column 40, which alone
    // withholds the bomb.
    const Case cases[] = {{1, true, false, false}, {2, true, false, true}, {8, true, true, true},
                          {8, false, false, true}, {10, true, false, true}, {11, true, false, true},
                          {15, true, true, true},  {20, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        Fresh();
        PixelBoardAccess::comboCount(*board) = c.combo - 1;
        // Row 0 alternates colours (no region of its own); the band above it is the region.
        for (int col = 0; col < kCols; ++col)
            if (c.rowZeroFull || col != 40) Grain(0, col, col % 2);
        // Colour 2 does not occur in row 0, so the region is exactly this row and row 0 stays as
        // laid when the bomb condition is tested.
        Row(1, 2);
        SceneObject* cam = board->mainCamera.Object();
        // A copy of the position, taken before the clear, because the shake moves the camera
        // itself.
        const Vector3 camBefore = cam->LocalPosition();
        StartCheck();
        EXPECT_EQ(PixelBoardAccess::comboCount(*board), c.combo);
        EXPECT_TRUE(RowIs(1, CellState::Empty));
        EXPECT_EQ(board->startBombFall, c.bomb);
        board->startBombFall = false;  // the bomb itself is not under test here
        Frames(1);
        EXPECT_EQ(cam->LocalPosition() != camBefore, c.shake);
    }
}

TEST_F(SandMatch, FirstClearEndsTheTutorialOnlyWhileItIsShown) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        Fresh();
        auto& prefs = session->GetEngine().Prefs();
        // Written after the fresh start, so a 1 found later can only come from the clear.
        prefs.SetInt("TutorialPassed", 0);
        SceneObject* buttons[] = {board->HelpBtn, board->SettingsBtn, board->BuyBombBtn, board->GemAwardBtnHolder};
        // All four buttons start hidden, so one that is active after the check was shown by the
        // end of the tutorial.
        for (SceneObject* b : buttons) b->SetActive(false);
        board->PlayingTutorial->SetActive(shown);
        Row(0, 0);
        StartCheck();
        EXPECT_EQ(prefs.GetInt("TutorialPassed"), shown ? 1 : 0);
        for (SceneObject* b : buttons) EXPECT_EQ(b->ActiveSelf(), shown) << b->Name();
        Frames(1);
        if (shown) {
            EXPECT_EQ(board->PlayingTutorial->GetComponent<Animation>()->CurrentState(), "Finish");
        }
    }
}

}  // namespace
