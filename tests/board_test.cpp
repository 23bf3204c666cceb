// The board's grid, lookups, masks and start sequence, on the real scene built headless.
#include <gtest/gtest.h>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "Scripts/Tetromino.h"
#include "platform/Preferences.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"

namespace {

using CellState = PixelBoard::CellState;

// Start is called by each test and not from SetUp, so a test can first put preferences into the
// folder. The board pointer belongs to the session's scene and dangles once that session is reset
// or the scene is reloaded.
struct BoardFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;

    // An ASSERT that fails in here returns from Start only; the calling test carries on, with a
    // null board.
    void Start() {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        // The board is looked up after one frame has run, so the tests see it with its start
        // sequence done.
        session->RunFrames(1);
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
    }
    // Writes straight into the grid without any falling block. Passing Empty as the state turns a
    // filled cell back into an empty one.
    void Fill(int r, int c, CellState s = CellState::Occupied) { PixelBoardAccess::PlaceGrain(*board, r, c, 0, s); }
    void ClearGrid() {
        for (int r = 0; r < PixelBoard::numRows; ++r)
            for (int c = 0; c < PixelBoard::numCols; ++c) PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Vanish);
    }
};

// The coordinates come from adding the 0.05 step again and again in single precision, so the
// rounding piles up: column 84 is at 4.1999979 and not 4.2, row 102 at 5.1000013 and not 5.1.
TEST_F(BoardFixture, CellCoordinatesAreSinglePrecisionRunningSums) {
    Start();
    auto& coords = board->CellCoordinates();
    EXPECT_EQ(coords[0][0], (Vector2{0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(coords[7][84].x, 4.1999979f);
    EXPECT_FLOAT_EQ(coords[102][3].y, 5.1000013f);
    // Compared exactly, because a column must have the very same x in every row; x may depend on
    // the column alone.
    EXPECT_EQ(coords[50][84].x, coords[0][84].x);
}

// One position is tried on both axes, which differ only in where they end: 5.2 is past the last
// column and gives 84, but as a row it gives 102. With centres 0.05 apart the first change comes
// at 0.025, so 0.024 gives 0 and 0.026 gives 1.
TEST_F(BoardFixture, ClosestColumnAndRow) {
    Start();
    struct Case {
        float at;
        int col;
        int row;
    };
    // Exactly between two centres goes to the lower one; anything off the board to an edge.
    const Case cases[] = {{-3.0f, 0, 0}, {0.0f, 0, 0}, {0.024f, 0, 0}, {0.026f, 1, 1}, {2.1f, 42, 42},
                          {10.0f, 84, 102}, {4.2f, 84, 84}, {5.2f, 84, 102}};
    for (const auto& c : cases) {
        EXPECT_EQ(board->findClosestColNumber(c.at), c.col) << c.at;
        EXPECT_EQ(board->findClosestRowNumber(c.at), c.row) << c.at;
    }
    // A tie between columns 0 and 1 (exactly halfway in single precision) is the lower.
    const float half = board->CellCoordinates()[0][1].x / 2.0f;
    // The midpoint is half of the stored coordinate and not a literal 0.025, because halving a
    // float is exact here and makes a true tie.
    EXPECT_EQ(board->findClosestColNumber(half), 0);
}

TEST_F(BoardFixture, LowestEmptyRow) {
    Start();
    struct Case {
        int sandRow;  // -1: empty board
        int expected;
    };
    // The answer is the row above the topmost sand, not the first gap from below: one grain at row
    // 40 gives 41 although rows 0 to 39 are empty. Sand in the top row, 102, gives 102 again,
    // since 103 would be outside the grid.
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{40, 41}, Case{101, 102}, Case{102, 102}}) {
        // All cases use the same board, so the grain of the case before has to go first.
        ClearGrid();
        if (c.sandRow >= 0) Fill(c.sandRow, 17);
        EXPECT_EQ(board->GetLowestEmptyRow(), c.expected) << c.sandRow;
        EXPECT_EQ(board->GetLowestEmptyRowInCol(17), c.expected) << c.sandRow;
        // Sand in column 17 raises the answer for the whole board but must leave the neighbouring
        // column at 0.
        EXPECT_EQ(board->GetLowestEmptyRowInCol(16), 0);
    }
}

TEST_F(BoardFixture, BlockedCellsFillRowZeroButAreNotSand) {
    Start();
    ClearGrid();
    // Even columns get sand and odd ones blocked cells, so the row is full only if both states
    // count.
    for (int c = 0; c < PixelBoard::numCols; ++c) Fill(0, c, c % 2 ? CellState::Blocked : CellState::Occupied);
    EXPECT_TRUE(board->isLowestRowCompletelyFilled());
    ClearGrid();
    for (int c = 0; c < PixelBoard::numCols; ++c) Fill(0, c, CellState::Blocked);
    // A blocked cell high up would push the lowest empty row to 31 if it were taken for sand; the
    // checks below expect 0 for the board and for every column.
    Fill(30, 5, CellState::Blocked);
    EXPECT_TRUE(board->isLowestRowCompletelyFilled());
    EXPECT_EQ(board->GetLowestEmptyRow(), 0);
    for (int c = 0; c < PixelBoard::numCols; ++c) EXPECT_EQ(board->GetLowestEmptyRowInCol(c), 0);
    // One empty cell among 85 is enough for the row to be no longer complete.
    Fill(0, 40, CellState::Empty);
    EXPECT_FALSE(board->isLowestRowCompletelyFilled());
}

TEST(Tetromino, MasksHaveTheirSizesCountsAndHalfWidths) {
    struct Case {
        int shape;
        int rows, cols, grains, halfWidth;
    };
    // The counts follow from bands of 7 rows. The 25-column masks have a full band and a stem 9
    // wide: 7*25 + 7*9 = 238. Two bands 16 wide give 224, and a full band of 24 with an upright 7
    // wide gives 168 + 49 = 217. The half width is rounded down, so 33 columns give 16.
    const Case cases[] = {{0, 7, 33, 231, 16}, {1, 16, 16, 256, 8}, {2, 14, 25, 238, 12}, {3, 14, 24, 224, 12},
                          {4, 14, 24, 224, 12}, {5, 14, 25, 238, 12}, {6, 14, 24, 217, 12}, {7, 14, 24, 217, 12}};
    for (const auto& c : cases) {
        const Tetromino::Mask* m = Tetromino::ByShapeNumber(c.shape);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Tetromino::Rows(*m), c.rows) << c.shape;
        EXPECT_EQ(Tetromino::Cols(*m), c.cols) << c.shape;
        EXPECT_EQ(Tetromino::Cols(*m) / 2, c.halfWidth) << c.shape;
        int n = 0;
        for (const auto& row : *m)
            for (int v : row) {
                // The sum below is a count of grains only as long as the cells hold nothing but 0
                // and 1.
                EXPECT_TRUE(v == 0 || v == 1);
                n += v;
            }
        EXPECT_EQ(n, c.grains) << c.shape;
    }
    // Numbers just outside 0 to 7 give null, so a caller with an unchecked number has to test the
    // result before using it.
    EXPECT_EQ(Tetromino::ByShapeNumber(-1), nullptr);
    EXPECT_EQ(Tetromino::ByShapeNumber(8), nullptr);
}

TEST(Tetromino, BandsSitWhereTheShapesSay) {
    // T: full base rows 0-6, a stem in columns 8-16 above; Tflip the other way up.
    const auto& t = Tetromino::T;
    // Row 0 of a mask is its bottom row. The checks come in pairs on either side of an edge, so a
    // band shifted by one column fails: column 7 is empty and column 8 filled where the stem
    // begins.
    EXPECT_EQ(t[0][0], 1);
    EXPECT_EQ(t[6][24], 1);
    EXPECT_EQ(t[7][7], 0);
    EXPECT_EQ(t[7][8], 1);
    EXPECT_EQ(t[13][16], 1);
    EXPECT_EQ(t[13][17], 0);
    EXPECT_EQ(Tetromino::Tflip[0][8], 1);
    EXPECT_EQ(Tetromino::Tflip[0][7], 0);
    EXPECT_EQ(Tetromino::Tflip[13][0], 1);
    // Z: lower block left, upper block shifted right; Zflip mirrored.
    EXPECT_EQ(Tetromino::Z[0][15], 1);
    // The lower block ends at column 15 and the upper one runs from 8 to 23, so the two overlap in
    // columns 8 to 15.
    EXPECT_EQ(Tetromino::Z[0][16], 0);
    EXPECT_EQ(Tetromino::Z[7][7], 0);
    EXPECT_EQ(Tetromino::Z[7][23], 1);
    EXPECT_EQ(Tetromino::Zflip[0][7], 0);
    EXPECT_EQ(Tetromino::Zflip[13][0], 1);
    // L: upright at the left end, Lflip at the right.
    EXPECT_EQ(Tetromino::L[13][6], 1);
    // The upright is 7 columns wide, 0 to 6 here and 17 to 23 in the mirrored mask.
    EXPECT_EQ(Tetromino::L[13][7], 0);
    EXPECT_EQ(Tetromino::Lflip[13][17], 1);
    EXPECT_EQ(Tetromino::Lflip[13][16], 0);
}

TEST_F(BoardFixture, FirstStartStoresDefaultsAndShowsTheTutorialHint) {
    Start();
    Scene& scene = session->GetEngine();
    EXPECT_TRUE(session->Prefs().HasKey("HighScore"));
    // The fallback of -1 tells a stored 0 from a key that is missing, which would give the
    // fallback back.
    EXPECT_EQ(session->Prefs().GetInt("HighScore", -1), 0);
    EXPECT_TRUE(session->Prefs().HasKey("TutorialPassed"));
    EXPECT_EQ(session->Prefs().GetInt("TutorialPassed", -1), 0);
    EXPECT_TRUE(IsShown(scene, "PlayingTutorial"));
    auto* hint = FindComponent<Animation>(scene, "PlayingTutorial");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->CurrentState(), "DoubleArrow");
    for (const char* name : {"HelpBtn", "SettingsBtn", "BuyBombBtn", "GemAwardBtnHolder"}) EXPECT_FALSE(IsShown(scene, name)) << name;
    EXPECT_TRUE(IsShown(scene, "scoreString"));
    EXPECT_TRUE(IsShown(scene, "highscoreString"));
    EXPECT_EQ(session->GetEngine().Time().TargetFrameRate(), 30);
}

TEST_F(BoardFixture, TutorialHintFadesOutAndHidesWhenFinished) {
    Start();
    Scene& scene = session->GetEngine();
    auto* hint = FindComponent<Animation>(scene, "PlayingTutorial");
    ASSERT_NE(hint, nullptr);
    session->RunFrames(60);
    EXPECT_EQ(hint->CurrentState(), "DoubleArrow");  // it keeps pulsing until the first clear
    // The trigger is set by hand, which tests the fade without having to play up to a first clear.
    hint->SetTrigger("Finish");
    session->RunFrames(6);
    EXPECT_TRUE(IsShown(scene, "PlayingTutorial"));
    // Six frames in, the hint must be partly faded yet still shown; it is hidden only once the
    // fade has ended, within the ten frames that follow.
    EXPECT_LT(scene.Find("PlayingTutorial")->Alpha(), 0.7f);
    session->RunFrames(10);
    EXPECT_FALSE(IsShown(scene, "PlayingTutorial"));
}

TEST_F(BoardFixture, PassedTutorialLeavesTheButtonsAndShowsTheStoredHighScore) {
    {
        TempDir unused;
        GameLog log;
        // Writes the preferences of an earlier game before the session exists. The inner block
        // closes the store before Start opens the same folder.
        auto prefs = SqlitePreferenceStore::Open(dir.Path(), log);
        ASSERT_TRUE(prefs);
        prefs->SetInt("TutorialPassed", 1);
        prefs->SetInt("HighScore", 1234567);
        prefs->Save();
    }
    Start();
    Scene& scene = session->GetEngine();
    EXPECT_FALSE(IsShown(scene, "PlayingTutorial"));
    for (const char* name : {"HelpBtn", "SettingsBtn", "BuyBombBtn", "GemAwardBtnHolder"}) EXPECT_TRUE(IsShown(scene, name)) << name;
    // The label groups the digits in threes, so the stored 1234567 is shown with commas.
    EXPECT_EQ(FindComponent<TextLabel>(scene, "highscoreString")->text, "1,234,567");
    // The start stores its defaults only for keys that are missing; a value already there must
    // survive it.
    EXPECT_EQ(session->Prefs().GetInt("TutorialPassed"), 1);
}

TEST_F(BoardFixture, ReloadBuildsAFreshBoardAndKeepsThePreferences) {
    Start();
    session->Prefs().SetInt("Probe", 7);
    SceneObject* before = session->GetEngine().Find("PixelBoard");
    // Renaming the old object marks it. After the reload, finding no "old-board" proves it is
    // gone, and whatever answers to "PixelBoard" must be new. Comparing addresses would not do, as
    // a new object may land where the old one was.
    before->SetName("old-board");
    session->GetEngine().Reload();
    // The lookups come after these frames so that the reload is over and the new board is in the
    // scene. From here the pointers taken before the reload must not be used.
    session->RunFrames(2);
    EXPECT_EQ(session->GetEngine().Find("old-board"), nullptr);
    EXPECT_NE(session->GetEngine().Find("PixelBoard"), nullptr);
    EXPECT_EQ(session->Prefs().GetInt("Probe"), 7);
    EXPECT_EQ(session->Prefs().GetInt("TutorialPassed", -1), 0);
}

TEST_F(BoardFixture, EveryBoardReferenceIsSetByTheScene) {
    Start();
    EXPECT_NE(board->pixel, nullptr);
    EXPECT_GE(board->pixelColors.size(), 7u);
    // Each pair of colours is compared once, so two colour numbers can never look the same on the
    // board.
    for (std::size_t i = 0; i < board->pixelColors.size(); ++i)
        for (std::size_t j = i + 1; j < board->pixelColors.size(); ++j) EXPECT_NE(board->pixelColors[i], board->pixelColors[j]);
    for (SceneObject* o : {board->soundsObject.Object(), board->WallAnim.Object(), board->GameOverCeilingAnim, board->mainCamera.Object(), board->InGameCanvas.Object(),
                           board->GameOverScreen, board->ReviveScreen, board->ColorUnlockScreen, board->ScoreReachedScreen,
                           board->Normal_MilestoneProgressBar, board->IPAD_MilestoneProgressBar, board->MilestoneProgressBar,
                           board->HelpBtn, board->SettingsBtn, board->BuyBombBtn, board->GemAwardBtnHolder, board->PlayingTutorial,
                           board->PlayerInputManager.Object(), board->AdsManager.Object(), board->InGameFallingBomb, board->BombExplosionAnim,
                           board->AdBreakScreen, board->BombThrowScreen, board->shapeProjection})
        EXPECT_NE(o, nullptr);
    for (auto* h : board->shapesHolder) EXPECT_NE(h, nullptr);
    EXPECT_NE(board->pixel->GetComponent<Animation>(), nullptr);
    // The grain used as the pattern for clones keeps its animation switched off, yet the triggers
    // for clearing and game over must already be defined on it.
    EXPECT_FALSE(board->pixel->GetComponent<Animation>()->IsEnabled());
    EXPECT_TRUE(board->pixel->GetComponent<Animation>()->HasTrigger("Destroy"));
    EXPECT_TRUE(board->pixel->GetComponent<Animation>()->HasTrigger("GameOver"));
}

TEST_F(BoardFixture, GrainsShadeOneInTenDarkerAndKeepTheirColourNumber) {
    Start();
    Scene& scene = session->GetEngine();
    const Color base{0.5f, 0.6f, 0.7f, 0.9f};
    int plain = 0, darker10 = 0, darker20 = 0;
    // The shade is drawn at random, so it takes many grains to measure the shares. One in ten at
    // 0.9 and another one in ten at 0.8 mean about 200 of each in 2000, and some 1600 unchanged.
    for (int i = 0; i < 2000; ++i) {
        SceneObject& grain = scene.Clone(*board->pixel, &board->Object(), {});
        auto* px = grain.GetComponent<Pixel>();
        px->SetPixelColor(3, base);
        EXPECT_EQ(px->GetPixelColorNum(), 3);
        const Color got = grain.GetComponent<SpriteView>()->GetColor();
        // Darkening applies to the colour channels only; the alpha must come through untouched.
        EXPECT_EQ(got.a, base.a);
        if (got == base) ++plain;
        else if (got.r == base.r * 0.9f && got.b == base.b * 0.9f) ++darker10;
        else if (got.r == base.r * 0.8f && got.g == base.g * 0.8f) ++darker20;
        else ADD_FAILURE() << "unexpected shade " << got.r;
        // Each clone is removed at once, so the scene does not fill up with 2000 grains.
        scene.DestroyImmediate(grain);
    }
    EXPECT_EQ(plain + darker10 + darker20, 2000);
    // The standard deviation of such a count is about 13 (the root of 2000 * 0.1 * 0.9), so a
    // margin of 60 is more than four of them and chance alone will hardly ever fail the test.
    EXPECT_NEAR(darker10, 200, 60);
    EXPECT_NEAR(darker20, 200, 60);
}

}  // namespace
