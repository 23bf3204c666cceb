// The bomb: the free bomb of a long combo, the bought bomb thrown where the finger lifts, the round
// hole of the blast with its points and effects, and the hold it keeps on the sand until it settles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Scripts/Canvas.h"
#include "app/SessionInput.h"
#include "backends/headless/HeadlessPlatform.h"
#include "platform/Preferences.h"
#include "services/LoggedVibration.h"
#include "engine/Overlays.h"
#include "tests/sand_fixture.h"

namespace {

constexpr double kRadius = 1.2;
constexpr double kBoundary = 1e-4;  // centres this close to the rim may fall either way in single precision

struct Bomb : SandBoard {
    int Pops() { return static_cast<LoggedVibration*>(GetScene().GetServices().vibration)->PopCount(); }
    bool Held() { return PixelBoardAccess::organizeIsPaused(*board) && PixelBoardAccess::fallingIsPaused(*board); }
    int Score() { return PixelBoardAccess::score(*board); }
    Canvas& Popup() { return *board->InGameCanvas.Object()->GetComponent<Canvas>(); }

    void SetVibration(int pref) {  // -1: no key stored
        auto& prefs = GetScene().Prefs();
        if (pref >= 0) {
            prefs.SetInt("VibrationToggle", pref);
        } else {
            prefs.DeleteKey("VibrationToggle");
        }
    }

    // Columns of alternating colour up to `rows`: a pile that never holds a wall-to-wall region.
    void Stripes(int rows, int skipRow = -1) {
        for (int r = 0; r < rows; ++r)
            if (r != skipRow)
                for (int c = 0; c < kCols; ++c) Grain(r, c, c % 2);
    }

    // Runs frames until `done` holds, at most `limit`; the frames run.
    long long FramesUntil(const std::function<bool()>& done, long long limit) {
        long long n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    bool Logged(const std::string& prefix) {
        for (const auto& e : GetScene().Log().Entries())
            if (e.text.rfind(prefix, 0) == 0) return true;
        return false;
    }

    int Cues(const std::string& object) {
        int n = 0;
        for (const auto& cue : session->Recorded()->Cues()) n += cue.object == object;
        return n;
    }

    // Against the grid before the blast: every grain well inside the rim is gone, and handed to its
    // vanishing clip; every grain well outside stays. Returns how many went.
    int ExpectHole(const PixelBoard::Grid<CellState>& before, const PixelBoard::Grid<SceneObject*>& grainsBefore, Vector2 centre) {
        int cleared = 0;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                if (before[r][c] != CellState::Occupied) continue;
                const double dx = static_cast<double>(Coord(r, c).x) - centre.x;
                const double dy = static_cast<double>(Coord(r, c).y) - centre.y;
                const double d = std::sqrt(dx * dx + dy * dy);
                const bool gone = States()[r][c] == CellState::Empty;
                if (d < kRadius - kBoundary) {
                    EXPECT_TRUE(gone) << r << "," << c << " at " << d;
                }
                if (d > kRadius + kBoundary) {
                    EXPECT_FALSE(gone) << r << "," << c << " at " << d;
                }
                if (!gone) continue;
                ++cleared;
                EXPECT_EQ(Grains()[r][c], nullptr);
                SceneObject* g = grainsBefore[r][c];
                EXPECT_FALSE(g->IsDestroyed()) << "the grain's own clip removes it";
                EXPECT_TRUE(g->GetComponent<Animation>()->IsEnabled());
            }
        return cleared;
    }
};

TEST_F(Bomb, FreeBombOfComboEightFallsBlastsSettlesAndLeavesTheBoardIdle) {
    SetVibration(1);
    Stripes(60, 30);
    Row(30, 2);  // the band that makes combo 8
    PixelBoardAccess::comboCount(*board) = 7;
    StartCheck();
    ASSERT_TRUE(board->startBombFall);
    const int afterMatch = Score();
    EXPECT_EQ(afterMatch, 85 * 7);

    // The next fixed step starts it: a column away from the walls, a row inside the pile.
    Frames(1);
    EXPECT_FALSE(board->startBombFall);
    EXPECT_TRUE(board->isBombFalling);
    EXPECT_FALSE(board->isBombActive);
    EXPECT_TRUE(Held());
    const int col = PixelBoardAccess::bombCol(*board);
    const int row = PixelBoardAccess::bombRow(*board);
    EXPECT_GE(col, 6);
    EXPECT_LE(col, 77);
    EXPECT_GE(row, 0);
    EXPECT_LT(row, 60);
    SceneObject* bomb = board->InGameFallingBomb;
    ASSERT_TRUE(bomb->ActiveSelf());
    EXPECT_EQ(bomb->WorldPosition().x, Coord(kRows - 1, col).x);
    EXPECT_LT(bomb->WorldPosition().y, Coord(kRows - 1, col).y);
    EXPECT_EQ(bomb->GetComponent<Animation>()->CurrentState(), "Start");
    const Vector2 target = Coord(row, col);

    // The match's pause ends after one second, but the sand above the cleared band stays up while
    // the bomb is in the air.
    Frames(45);
    ASSERT_TRUE(board->isBombFalling);
    EXPECT_TRUE(Held());
    EXPECT_TRUE(RowIs(30, CellState::Empty));
    EXPECT_FALSE(PixelBoardAccess::isOrganizing(*board));

    const auto before = States();
    const auto grainsBefore = Grains();
    const int popsBefore = Pops();
    const long long fell = 46 + FramesUntil([&] { return !board->isBombFalling; }, 1000);
    ASSERT_FALSE(board->isBombFalling);
    // 0.25 world units a second of game time, from the top row's centre to below the target's.
    const double fallSeconds = (static_cast<double>(Coord(kRows - 1, col).y) - target.y) / 0.25;
    EXPECT_NEAR(static_cast<double>(fell) * kHeadlessFrameSeconds, fallSeconds, 3 * kHeadlessFrameSeconds);

    EXPECT_TRUE(board->isBombActive);
    EXPECT_TRUE(Held());
    EXPECT_FALSE(bomb->ActiveSelf());
    EXPECT_EQ(bomb->WorldPosition().xy(), Coord(102, 42));
    EXPECT_TRUE(board->BombExplosionAnim->ActiveSelf());
    EXPECT_EQ(board->BombExplosionAnim->WorldPosition().xy(), target);
    EXPECT_EQ(board->BombExplosionAnim->GetComponent<Animation>()->CurrentState(), "Start");
    EXPECT_EQ(PixelBoardAccess::bombCol(*board), -1);
    EXPECT_EQ(PixelBoardAccess::bombRow(*board), -1);
    EXPECT_TRUE(Logged("Detonation on : "));
    const int cleared = ExpectHole(before, grainsBefore, target);
    EXPECT_GT(cleared, 0);
    EXPECT_EQ(Score() - afterMatch, cleared);
    EXPECT_EQ(Popup().scoreIncrement->text, "+ " + std::to_string(cleared));
    EXPECT_EQ(Popup().comboCountTxt->text, "");
    EXPECT_EQ(Pops() - popsBefore, 1);
    EXPECT_EQ(Cues("BombExplosionSound"), 1);

    // 1.2 s of game time hold the sand still, then the settling fills the hole.
    const auto blasted = States();
    Frames(33);
    EXPECT_TRUE(board->isBombActive);
    EXPECT_TRUE(Held());
    EXPECT_EQ(States(), blasted);
    Frames(4);
    EXPECT_FALSE(board->isBombActive);
    EXPECT_FALSE(PixelBoardAccess::organizeIsPaused(*board));
    EXPECT_FALSE(PixelBoardAccess::fallingIsPaused(*board));
    EXPECT_FALSE(board->BombExplosionAnim->ActiveSelf());
    EXPECT_NE(States(), blasted);

    FramesUntil([&] { return BoardIsIdle(*board); }, 1800);
    EXPECT_TRUE(BoardIsIdle(*board)) << "the bot would wait here for ever";
    ExpectSoundGrid();
}

TEST_F(Bomb, BlastMakesARoundHoleScoringOnePerGrain) {
    struct Case {
        const char* name;
        int pileRows;
        int row, col;     // target cell
        int vibrationPref;  // -1: no key stored
        int lowestEmptyRowAfter;
        bool wholeDisc;
    };
    const Case cases[] = {
        {"inside the pile", 80, 50, 42, 1, 80, true},
        {"in a corner: cut by the wall and the floor", 41, 5, 3, 0, 41, false},
        {"in the air above the pile: only what it reaches", 80, 90, 42, -1, 80, false},
        {"on an empty board", 0, 20, 42, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        SetVibration(c.vibrationPref);
        Stripes(c.pileRows);
        // The match search remembers the colour of every grain it reads.
        EXPECT_EQ(PixelBoardAccess::IsConnectedEdgeToEdge(*board), nullptr);
        const auto before = States();
        const auto grainsBefore = Grains();
        const int popsBefore = Pops();
        SceneObject* cam = board->mainCamera.Object();
        const Vector3 camBefore = cam->LocalPosition();
        const Vector2 target = Coord(c.row, c.col);

        board->StartRoutine(PixelBoardAccess::BombBlast(*board, target));
        EXPECT_TRUE(board->isBombActive);
        EXPECT_FALSE(board->isBombFalling);
        const int cleared = ExpectHole(before, grainsBefore, target);
        EXPECT_EQ(Score(), cleared);
        if (c.pileRows > 0) {
            EXPECT_GT(cleared, 0);
        }
        if (c.wholeDisc) {
            // A whole disc of radius 24 cells: the lattice points strictly inside, and the four on the rim
            // that single precision may put either side.
            EXPECT_GE(cleared, 1789);
            EXPECT_LE(cleared, 1793);
        }
        EXPECT_EQ(Pops() - popsBefore, c.vibrationPref == 1 ? 1 : 0);
        // A cleared cell's remembered colour names no grain, so whatever lands there is read afresh.
        for (int r = 0; r < kRows; ++r)
            for (int col = 0; col < kCols; ++col)
                if (before[r][col] == CellState::Occupied && States()[r][col] == CellState::Empty) {
                    EXPECT_EQ(board->CellGrid().RememberedGrains()[r][col], nullptr) << r << "," << col;
                }

        // The popup: the points, no combo, a palette colour, at the height of the sand left.
        EXPECT_EQ(Popup().scoreIncrement->text, "+ " + std::to_string(cleared));
        EXPECT_EQ(Popup().comboCountTxt->text, "");
        EXPECT_EQ(Popup().ComboPraiseTxt->text, "");
        const Color shown = Popup().scoreIncrement->color;
        EXPECT_TRUE(std::find(board->pixelColors.begin(), board->pixelColors.end(), shown) != board->pixelColors.end());
        const float ratio = Coord(c.lowestEmptyRowAfter, 0).y / Coord(kRows - 1, 0).y;
        EXPECT_NEAR(Popup().ScoreIncHolder->LocalPosition().y, -420.0f + 900.0f * ratio, 1e-3f);

        Frames(1);
        EXPECT_NE(cam->LocalPosition(), camBefore);
        if (cleared > 0) {
            for (int r = 0; r < kRows; ++r)
                for (int col = 0; col < kCols; ++col)
                    if (before[r][col] == CellState::Occupied && States()[r][col] == CellState::Empty) {
                        EXPECT_EQ(grainsBefore[r][col]->GetComponent<Animation>()->CurrentState(), "Destroy");
                        r = kRows;
                        break;
                    }
        }
        Frames(40);
        EXPECT_FALSE(board->isBombActive);
        EXPECT_FALSE(Held());
        ExpectSoundGrid();
    }
}

TEST_F(Bomb, FreeBombPicksAColumnAwayFromTheWallsAndARowInsideThePile) {
    // Heights vary by column; every seventh column is empty.
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < (c % 7) * 3; ++r) Grain(r, c, c % 2);
    int lowest = kCols, highest = -1, raised = 0;
    for (int draw = 0; draw < 1000; ++draw) {
        board->startBombFall = true;
        PixelBoardAccess::bombCol(*board) = -1;
        PixelBoardAccess::bombRow(*board) = -1;
        Frames(1);
        const int col = PixelBoardAccess::bombCol(*board);
        const int row = PixelBoardAccess::bombRow(*board);
        ASSERT_GE(col, 6);
        ASSERT_LE(col, 77);
        const int height = (col % 7) * 3;
        if (height == 0) {
            ASSERT_EQ(row, 0) << "empty column " << col;
        } else {
            ASSERT_GE(row, 0);
            ASSERT_LT(row, height) << "column " << col;
        }
        lowest = std::min(lowest, col);
        highest = std::max(highest, col);
        raised += row > 0;
    }
    EXPECT_EQ(lowest, 6);
    EXPECT_EQ(highest, 77);
    EXPECT_GT(raised, 0);
}

// The buy-bomb button's purchase, as it leaves the board: the bomb bought, the aiming overlay up,
// the help button hidden and the controls blocked.
struct BoughtBomb : Bomb {
    void Buy() {
        board->SetBombBoughtFlag(false);  // marks the bomb whatever the argument
        board->BombThrowScreen->SetActive(true);
        GetScene().Overlays().Open(*board->BombThrowScreen);
        board->HelpBtn->SetActive(false);
    }
    void Release(Vector2 world) {
        const Vector2 p = WorldToScreen(GetScene(), world);
        session->Touches().Down(0, p);
        Frames(1);
        session->Touches().Up(0, p);
        Frames(1);
    }
    bool Waiting() {
        return PixelBoardAccess::bombBought(*board) && PixelBoardAccess::BlockControlsFlag(*board) &&
               board->BombThrowScreen->ActiveSelf() && !board->HelpBtn->ActiveSelf() && !board->isBombFalling &&
               !board->startBombFall;
    }
};

TEST_F(BoughtBomb, ThrownWhereTheFingerLiftsOverTheBoardOnly) {
    Buy();
    ASSERT_TRUE(PixelBoardAccess::bombBought(*board));
    // Below the board, beside it on either side, above it: nothing happens.
    for (const Vector2 outside : {Vector2{2.1f, -0.3f}, Vector2{4.45f, 2.0f}, Vector2{-0.2f, 2.0f}, Vector2{2.1f, 5.3f}}) {
        SCOPED_TRACE(std::to_string(outside.x) + "," + std::to_string(outside.y));
        Release(outside);
        EXPECT_TRUE(Waiting());
    }
    EXPECT_FALSE(Logged("Bomb Thow "));

    Release({2.1f, 1.0f});
    Frames(1);
    EXPECT_TRUE(Logged("Bomb Thow "));
    EXPECT_FALSE(PixelBoardAccess::bombBought(*board));
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_FALSE(board->BombThrowScreen->ActiveSelf());
    EXPECT_TRUE(board->HelpBtn->ActiveSelf());
    EXPECT_TRUE(board->isBombFalling);
    EXPECT_EQ(PixelBoardAccess::bombCol(*board), 42);
    EXPECT_EQ(PixelBoardAccess::bombRow(*board), 20);
    EXPECT_EQ(board->InGameFallingBomb->WorldPosition().x, Coord(0, 42).x);

    float lastY = board->InGameFallingBomb->WorldPosition().y;
    FramesUntil([&] {
        if (board->isBombFalling) lastY = board->InGameFallingBomb->WorldPosition().y;
        return !board->isBombFalling;
    }, 1000);
    ASSERT_TRUE(board->isBombActive);
    EXPECT_GE(lastY, Coord(20, 42).y) << "it went off before passing the target";
    EXPECT_EQ(board->BombExplosionAnim->WorldPosition().xy(), Coord(20, 42));
    EXPECT_TRUE(Logged("Detonation on : "));
}

TEST_F(BoughtBomb, AReleaseWhileAnotherBombIsUnderWayWaitsForTheNextOne) {
    Buy();
    // A bomb aimed high up is in the air when the finger lifts.
    board->startBombFall = true;
    PixelBoardAccess::bombCol(*board) = 10;
    PixelBoardAccess::bombRow(*board) = 100;
    Release({2.1f, 1.0f});
    EXPECT_TRUE(board->isBombFalling);
    EXPECT_EQ(PixelBoardAccess::bombCol(*board), 10) << "the bomb in flight kept its target";
    EXPECT_TRUE(PixelBoardAccess::bombBought(*board));
    EXPECT_TRUE(board->BombThrowScreen->ActiveSelf());

    // During its blast too.
    FramesUntil([&] { return board->isBombActive; }, 100);
    ASSERT_TRUE(board->isBombActive);
    Release({2.1f, 1.0f});
    EXPECT_TRUE(Waiting());

    FramesUntil([&] { return !board->isBombActive; }, 100);
    Release({2.1f, 1.0f});
    Frames(1);
    EXPECT_FALSE(PixelBoardAccess::bombBought(*board));
    EXPECT_TRUE(board->isBombFalling);
    EXPECT_EQ(PixelBoardAccess::bombCol(*board), 42);
}

TEST_F(Bomb, FallingShapeAndSettlingWaitForTheBlastToSettle) {
    Stripes(20);
    Drop({{1, 1, 1, 1}, {1, 1, 1, 1}}, 20, 2);
    ASSERT_FALSE(Falling().empty());
    // Aimed high above the pile: a short fall, a blast that reaches no sand.
    board->startBombFall = true;
    PixelBoardAccess::bombCol(*board) = 60;
    PixelBoardAccess::bombRow(*board) = 95;
    Frames(1);
    ASSERT_TRUE(board->isBombFalling);
    // A loose grain, and a settling asked for while the bomb is in the air.
    SceneObject* loose = Grain(40, 70, 1);
    StartSettling();

    std::vector<int> rows;
    for (SceneObject* g : Falling()) rows.push_back(g->GetComponent<Pixel>()->row);
    auto fallingRows = [&] {
        std::vector<int> now;
        for (SceneObject* g : Falling()) now.push_back(g->GetComponent<Pixel>()->row);
        return now;
    };
    int heldFrames = 0;
    while ((board->isBombFalling || board->isBombActive) && heldFrames < 200) {
        Frames(1);
        ++heldFrames;
        if (!board->isBombFalling && !board->isBombActive) break;
        ASSERT_EQ(fallingRows(), rows) << "frame " << heldFrames;
        ASSERT_EQ(Grains()[40][70], loose);
        ASSERT_EQ(States()[40][70], CellState::Occupied);
    }
    // 1.4 s of fall from the top row to row 95, and 1.2 s of blast.
    EXPECT_GT(heldFrames, 70);
    EXPECT_EQ(Score(), 0);

    FramesUntil([&] { return BoardIsIdle(*board); }, 1800);
    EXPECT_TRUE(BoardIsIdle(*board));
    EXPECT_TRUE(Falling().empty());
    EXPECT_EQ(States()[40][70], CellState::Empty) << "the loose grain settled once the bomb let go";
    EXPECT_EQ(OccupiedCount(), 20 * kCols + 8 + 1);
    ExpectSoundGrid();
}

}  // namespace
