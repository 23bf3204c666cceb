// Settling: the pass rules, their pacing, the single running routine, the pause and the game-over rows.
#include "tests/sand_fixture.h"

namespace {

using SandSettle = SandBoard;

int RowOf(SandBoard& t, SceneObject* grain, int col) {
    for (int r = 0; r < SandBoard::kRows; ++r)
        if (t.States()[r][col] == PixelBoard::CellState::Occupied && t.Grains()[r][col] == grain) return r;
    return -1;
}

TEST_F(SandSettle, LoneGrainFallsTwoPassesInTheStartingCallThenThreeAFrame) {
    SceneObject* g = Grain(20, 10, 0);
    StartSettling();
    EXPECT_TRUE(PixelBoardAccess::isOrganizing(*board));
    const int expected[] = {18, 15, 12, 9, 6, 3, 0, 0};
    EXPECT_EQ(RowOf(*this, g, 10), expected[0]);
    for (int f = 1; f < 8; ++f) {
        Frames(1);
        EXPECT_EQ(RowOf(*this, g, 10), expected[f]) << "frame " << f;
        EXPECT_EQ(g->WorldPosition().xy(), Coord(expected[f], 10));
    }
    Frames(2);
    EXPECT_FALSE(PixelBoardAccess::isOrganizing(*board));
    EXPECT_EQ(OccupiedCount(), 1);
}

TEST_F(SandSettle, UpperGrainOfAStackSlidesRightBeforeLeftAndOnlyInsideTheWalls) {
    struct Case {
        int col;               // the stack's column; the lower grain sits on row 0
        std::vector<int> floor;  // further grains on row 0
        int endRow, endCol;    // where the upper grain comes to rest
    };
    const Case cases[] = {
        {10, {}, 0, 11},        // both diagonals free: right wins
        {0, {}, 0, 1},          // left wall: only down-right
        {84, {}, 0, 83},        // right wall: only down-left
        {10, {11}, 0, 9},       // right side taken: left
        {84, {83}, 1, 84},      // nowhere to go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        Fresh();
        Grain(0, c.col, 0);
        for (int f : c.floor) Grain(0, f, 0);
        SceneObject* upper = Grain(1, c.col, 1);
        StartSettling();
        Frames(3);
        EXPECT_EQ(States()[c.endRow][c.endCol], CellState::Occupied);
        EXPECT_EQ(Grains()[c.endRow][c.endCol], upper);
        EXPECT_EQ(OccupiedCount(), 2 + static_cast<int>(c.floor.size()));
        ExpectSoundGrid();
    }
}

// Sand at rest, then one cell written under it: the grain above that cell moves at the next pass,
// though the passes before found its row with nothing to move.
TEST_F(SandSettle, ACellWrittenUnderRestingSandWakesTheRowAboveIt) {
    for (int r = 0; r < 10; ++r) Row(r, 0);
    EXPECT_FALSE(PixelBoardAccess::SettlePass(*board));
    SceneObject* above = Grains()[6][40];
    PixelBoardAccess::ClearCell(*board, 5, 40, PixelBoard::GrainExit::Keep);
    EXPECT_TRUE(PixelBoardAccess::SettlePass(*board));
    EXPECT_EQ(Grains()[5][40], above);
    EXPECT_EQ(States()[9][40], CellState::Empty);  // the column above came down behind it
}

TEST_F(SandSettle, NoSqueezingBetweenCornersAndBlockedCellsNeverMove) {
    Row(0, 0);
    Grain(1, 10, 0);
    SceneObject* top = Grain(2, 10, 1);
    Block(2, 9);   // side cells filled, diagonals below them empty
    Block(2, 11);
    Block(5, 40);  // hangs in the air
    StartSettling();
    Frames(3);
    EXPECT_EQ(Grains()[2][10], top);
    EXPECT_EQ(States()[2][10], CellState::Occupied);
    EXPECT_EQ(States()[1][9], CellState::Empty);
    EXPECT_EQ(States()[1][11], CellState::Empty);
    EXPECT_EQ(States()[5][40], CellState::Blocked);
    EXPECT_EQ(States()[4][40], CellState::Empty);
}

TEST_F(SandSettle, SecondRoutineEndsAtOnceAndTheRunningOneSettlesItsGrainsToo) {
    Grain(50, 10, 0);
    StartSettling();
    SceneObject* late = Grain(50, 30, 1);
    StartSettling();  // a working routine would have moved it two rows before returning
    EXPECT_EQ(Grains()[50][30], late);
    EXPECT_EQ(States()[50][30], CellState::Occupied);
    Frames(20);
    EXPECT_EQ(Grains()[0][30], late);
    EXPECT_EQ(States()[0][10], CellState::Occupied);
    EXPECT_EQ(OccupiedCount(), 2);
}

TEST_F(SandSettle, PauseRaisedDuringTheWaitLetsExactlyOneMorePassRun) {
    struct Case {
        int startRow;
        int endRow;        // after the one extra pass
        bool checkRan;     // the match check counts an empty result after a landing
    };
    // From row 10: rows 9 and 8 before the wait, 7 after it; it moved, so the routine just ends.
    // From row 2: it is on the floor before the wait; the extra pass moves nothing and the
    // game-over test and the match check run despite the flag.
    for (const Case c : {Case{10, 7, false}, Case{2, 0, true}}) {
        SCOPED_TRACE(c.startRow);
        Fresh();
        SceneObject* g = Grain(c.startRow, 5, 0);
        StartSettling();
        PixelBoardAccess::organizeIsPaused(*board) = true;
        Frames(1);
        Frames(5);
        EXPECT_EQ(RowOf(*this, g, 5), c.endRow);
        EXPECT_FALSE(PixelBoardAccess::isOrganizing(*board));
        EXPECT_EQ(PixelBoardAccess::NoRowsMatchCounter(*board), c.checkRan ? 1 : 0);
    }
}

TEST_F(SandSettle, SandLeftInTheTopSixteenRowsEndsTheGameAndBlocksTheClear) {
    struct Case {
        int row;
        bool over;
    };
    for (const Case c : {Case{86, false}, Case{87, true}, Case{102, true}}) {
        SCOPED_TRACE(c.row);
        Fresh();
        Row(0, 2);
        // A grain held on a ledge so that settling leaves it where it is.
        for (int col = 39; col <= 41; ++col) Block(c.row - 1, col);
        SceneObject* high = Grain(c.row, 40, 1);
        StartSettling();
        EXPECT_EQ(PixelBoardAccess::gameOverFlag(*board), c.over);
        auto* anim = high->GetComponent<Animation>();
        EXPECT_EQ(anim->IsEnabled(), c.over);
        EXPECT_EQ(RowIs(0, CellState::Occupied), c.over) << "the band is cleared only while the game goes on";
        EXPECT_EQ(PixelBoardAccess::score(*board), c.over ? 0 : 85);
        Frames(1);
        if (c.over) {
            EXPECT_EQ(anim->CurrentState(), "GameOver");
        }
    }
}

}  // namespace
