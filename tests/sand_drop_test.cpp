// The drop and the fall of a released block: stamping, pacing, landing, and blocks meeting sand.
#include <algorithm>

#include "Scripts/Tetromino.h"
#include "tests/sand_fixture.h"

namespace {

using SandDrop = SandBoard;

int BottomRow(const std::vector<SceneObject*>& grains) {
    int r = 1000;
    for (SceneObject* g : grains) r = std::min(r, g->GetComponent<Pixel>()->row);
    return r;
}

TEST_F(SandDrop, BlockIsCentredOnTheReleaseColumnAndPushedInsideTheWalls) {
    struct Case {
        const Tetromino::Mask* mask;
        int overCol;
        int firstCol;
    };
    const Case cases[] = {{&Tetromino::I, 80, 52}, {&Tetromino::I, 3, 0}, {&Tetromino::I, 42, 26},
                          {&Tetromino::O, 84, 69}, {&Tetromino::T, 12, 0}, {&Tetromino::T, 13, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overCol);
        Fresh();
        const int cols = Tetromino::Cols(*c.mask);
        Drop(*c.mask, c.overCol, 1);
        int lo = kCols, hi = -1;
        for (SceneObject* g : Falling()) {
            lo = std::min(lo, g->GetComponent<Pixel>()->col);
            hi = std::max(hi, g->GetComponent<Pixel>()->col);
            EXPECT_EQ(g->GetComponent<Pixel>()->GetPixelColorNum(), 1);
        }
        EXPECT_EQ(lo, c.firstCol);
        EXPECT_EQ(hi, c.firstCol + cols - 1);
    }
}

TEST_F(SandDrop, ReleaseLogsTheMaskSizeAndStampsTopRowFirst) {
    Drop(Tetromino::I, 40, 0);
    const auto& log = session->GetEngine().Logs().Entries();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry& e) { return e.text == "7  33"; }));
    ASSERT_EQ(Falling().size(), 231u);
    // Top mask row first, each row left to right; three fall steps have run inside the release.
    const Pixel& first = *Falling().front()->GetComponent<Pixel>();
    const Pixel& last = *Falling().back()->GetComponent<Pixel>();
    EXPECT_EQ(first.row, 17 - 3);
    EXPECT_EQ(last.row, 11 - 3);
    EXPECT_EQ(first.col, 24);
    EXPECT_EQ(last.col, 56);
    EXPECT_EQ(Falling().front()->WorldPosition().xy(), Coord(14, 24));
}

TEST_F(SandDrop, FourteenRowMaskFallsFourRowsAFrameAndLandsOnRowZero) {
    Drop(Tetromino::T, 42, 2);
    EXPECT_EQ(PixelBoardAccess::tempTetrominoRow(*board), 24);
    // Bottom row starts on 11; three steps in the release frame, then four a frame.
    const int expected[] = {8, 4, 0};
    EXPECT_EQ(BottomRow(Falling()), expected[0]);
    for (int f = 1; f < 3; ++f) {
        Frames(1);
        EXPECT_EQ(BottomRow(Falling()), expected[f]) << "frame " << f;
    }
    EXPECT_EQ(OccupiedCount(), 0);  // falling grains are not in the grid
    // Held settling shows the grid exactly as the landing leaves it (the block's corners would slide).
    PixelBoardAccess::organizeIsPaused(*board) = true;
    Frames(1);
    EXPECT_TRUE(Falling().empty());
    EXPECT_FALSE(PixelBoardAccess::turnComboFlag(*board));
    // Every grain moved each step, so the block arrives whole: the mask, bottom row on row 0.
    const auto& mask = Tetromino::T;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 25; ++j)
            EXPECT_EQ(States()[i][30 + j], mask[i][j] ? CellState::Occupied : CellState::Empty) << i << "," << j;
    EXPECT_EQ(OccupiedCount(), 238);
    PixelBoardAccess::organizeIsPaused(*board) = false;
    StartSettling();
    Frames(40);
    EXPECT_EQ(OccupiedCount(), 238);
    ExpectSoundGrid();
}

TEST_F(SandDrop, MaskCellsOverFilledCellsGetNoGrainAndAnEmptyBlockEndsQuietly) {
    const std::vector<std::vector<int>> bar = {{1, 1, 1}};
    PixelBoardAccess::tempTetrominoRow(*board) = 50;
    Grain(50, 40, 0);  // under the middle cell of the bar
    PixelBoardAccess::CreateTetromino(*board, bar, Coord(0, 40).x, 1);
    EXPECT_EQ(Falling().size(), 2u);

    // Nothing free under the mask at all: no grains, no landing, no settling started.
    for (int c = 39; c <= 41; ++c) Grain(60, c, 0);
    PixelBoardAccess::tempTetrominoRow(*board) = 60;
    PixelBoardAccess::CreateTetromino(*board, bar, Coord(0, 40).x, 1);
    EXPECT_TRUE(Falling().empty());
    EXPECT_FALSE(PixelBoardAccess::isOrganizing(*board));
}

// A block released during a clear's one-second pause hangs, then comes down with two falls at once.
TEST_F(SandDrop, BlockReleasedDuringMatchPauseHangsThenFallsTwiceAsFast) {
    PixelBoardAccess::comboCount(*board) = 0;
    Row(0, 2);
    StartSettling();  // comes to rest at once, finds the band, clears it and pauses
    ASSERT_TRUE(PixelBoardAccess::fallingIsPaused(*board));
    PixelBoardAccess::tempTetrominoRow(*board) = 90;
    PixelBoardAccess::CreateTetromino(*board, Tetromino::O, Coord(0, 42).x, 1);
    const int start = BottomRow(Falling());
    EXPECT_EQ(start, 75);
    Frames(25);
    EXPECT_EQ(BottomRow(Falling()), start) << "hangs during the pause";
    // The pause ends within the next frames; after that each frame moves it eight rows.
    while (PixelBoardAccess::fallingIsPaused(*board)) Frames(1);
    Frames(1);
    const int a = BottomRow(Falling());
    Frames(1);
    const int b = BottomRow(Falling());
    EXPECT_EQ(a - b, 8);
    Frames(20);
    EXPECT_TRUE(Falling().empty());
    EXPECT_EQ(OccupiedCount(), 256);
    ExpectSoundGrid();
}

// Settling does not see falling grains, so a settled grain can come to rest in a falling grain's
// cell. Here a grain of sand slides onto a ledge where a one-grain block is stuck over a gap.
TEST_F(SandDrop, SettledGrainMovingIntoAFallingGrainsCellLandsTheBlockWithoutLosingEither) {
    auto& s = States();
    for (int c = 39; c <= 41; ++c) Block(9, c);  // a ledge with a gap below it
    // Stamped right on the ledge: the cell below is filled and the one two below empty, so the
    // grain can neither move nor land by itself.
    PixelBoardAccess::tempTetrominoRow(*board) = 10;
    PixelBoardAccess::CreateTetromino(*board, std::vector<std::vector<int>>{{1}}, Coord(0, 40).x, 1);
    Frames(3);
    ASSERT_EQ(Falling().size(), 1u);
    SceneObject* falling = Falling().front();
    ASSERT_EQ(falling->GetComponent<Pixel>()->row, 10);

    SceneObject* settled = Grain(13, 40, 2);
    StartSettling();
    Frames(10);
    EXPECT_TRUE(Falling().empty()) << "the meeting lands the block";
    // The settled grain holds the ledge; the block's grain rests above it or slid away, in its own cell.
    EXPECT_EQ(s[10][40], CellState::Occupied);
    EXPECT_EQ(Grains()[10][40], settled);
    int found = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) found += s[r][c] == CellState::Occupied && Grains()[r][c] == falling;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(OccupiedCount(), 2);
    ExpectSoundGrid();
}

}  // namespace
