// The board's fast region search and row-skipping settling pass against the literal rules, on many
// random boards: several colour counts and densities, Blocked cells, bands, blobs and full rows.
#include <limits>
#include <random>

#include "Scripts/WallAnim.h"
#include "tests/SandReference.h"
#include "tests/sand_fixture.h"

namespace {

struct SandEquivalence : SandBoard {
    std::vector<SceneObject*> pool;  // one grain per cell, recoloured for every board

    void SetUp() override {
        SandBoard::SetUp();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) pool.push_back(Grain(r, c, 0));
    }

    // Lays a board from a colour grid (-1 empty, -2 Blocked): every grain is taken off the board,
    // recoloured while it is off (the game never recolours a grain in the grid), and laid again.
    void Lay(const std::vector<std::vector<int>>& colours) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Keep);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const int k = colours[r][c];
                if (k == -1) continue;
                SceneObject& g = *pool[static_cast<std::size_t>(r * kCols + c)];
                if (k >= 0) g.GetComponent<Pixel>()->SetPixelColor(k, board->pixelColors[static_cast<std::size_t>(k)]);
                PixelBoardAccess::PlaceGrain(*board, r, c, g, k >= 0 ? CellState::Occupied : CellState::Blocked);
            }
    }
};

using Colours = std::vector<std::vector<int>>;

// Random boards of several kinds; `seed` picks the kind and its settings.
Colours RandomBoard(unsigned seed) {
    std::mt19937 rng(seed);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int colours = 1 + pick(4);
    const double density = uni(0.5, 1.0);
    const double blocked = pick(3) == 0 ? uni(0.0, 0.04) : 0.0;
    Colours g(PixelBoard::numRows, std::vector<int>(PixelBoard::numCols, -1));
    auto noise = [&](int k) {
        if (uni(0, 1) < blocked) return -2;
        if (uni(0, 1) >= density) return -1;
        return k >= 0 ? k : pick(colours);
    };
    switch (seed % 3) {
        case 0:  // plain noise
            for (auto& row : g)
                for (auto& v : row) v = noise(-1);
            break;
        case 1: {  // horizontal bands of random height, mostly one colour each, with noise
            int r = 0;
            while (r < PixelBoard::numRows) {
                const int h = 1 + pick(6);
                const int k = pick(colours);
                for (int i = r; i < std::min(r + h, PixelBoard::numRows); ++i)
                    for (auto& v : g[i]) v = uni(0, 1) < 0.85 ? noise(k) : noise(-1);
                r += h;
            }
            break;
        }
        default: {  // a big blob on the left wall that stops short of the right wall, and wanderers
            const int k = pick(colours);
            const int reach = 40 + pick(44);
            for (int r = 0; r < PixelBoard::numRows; ++r)
                for (int c = 0; c < PixelBoard::numCols; ++c) g[r][c] = c <= reach ? noise(k) : noise(-1);
            for (int w = 0; w < 3; ++w) {
                int r = pick(PixelBoard::numRows);
                const int k2 = pick(colours);
                for (int c = 0; c < PixelBoard::numCols; ++c) {
                    g[r][c] = k2;
                    r = std::clamp(r + pick(3) - 1, 0, PixelBoard::numRows - 1);
                }
            }
            break;
        }
    }
    return g;
}

TEST_F(SandEquivalence, RegionSearchChoosesTheSameRegionAsTheLiteralFill) {
    auto* walls = board->WallAnim.Object()->GetComponent<WallAnim>();
    auto* left = walls->LeftWall->GetComponent<SpriteView>();
    const Color sentinel{0.123f, 0.456f, 0.789f, 1.0f};
    int withRegion = 0;
    const int boards = 240;
    std::mt19937 starts(7);
    for (unsigned seed = 1; seed <= boards; ++seed) {
        SCOPED_TRACE(seed);
        Lay(RandomBoard(seed));
        // The last boards hold a grain whose colour number is no palette entry at all, which sends
        // the board to its plain search; that one must agree as well.
        if (seed > boards - 40) {
            PixelBoardAccess::ClearCell(*board, kRows - 1, kCols - 1, PixelBoard::GrainExit::Keep);
            pool.back()->GetComponent<Pixel>()->SetPixelColor(std::numeric_limits<int>::min(), kWhite);
            PixelBoardAccess::PlaceGrain(*board, kRows - 1, kCols - 1, *pool.back());
        }
        const auto ref = sandref::FindRegion(States(), Grains());
        left->SetColor(sentinel);
        const auto ours = PixelBoardAccess::IsConnectedEdgeToEdge(*board);
        ASSERT_EQ(ours != nullptr, ref.region != nullptr);
        if (ref.region) {
            ++withRegion;
            EXPECT_TRUE(*ours == *ref.region);
            EXPECT_EQ(left->GetColor(), Grains()[ref.startRow][0]->GetComponent<SpriteView>()->GetColor());
        } else {
            EXPECT_EQ(left->GetColor(), sentinel) << "no flash without a region";
        }
        // The fill on its own, from a few cells, into a grid that already holds a filled patch.
        for (int n = 0; n < 3; ++n) {
            const int r = static_cast<int>(starts() % kRows);
            const int c = static_cast<int>(starts() % kCols);
            const int target = static_cast<int>(starts() % 4);
            PixelBoard::Grid<bool> a{}, b{};
            for (int i = 0; i < 5; ++i) a[i][i] = b[i][i] = true;
            const bool ra = PixelBoardAccess::IterativeFloodFill(*board, r, c, target, a);
            const bool rb = sandref::FloodFill(States(), Grains(), r, c, target, b);
            EXPECT_EQ(ra, rb);
            EXPECT_TRUE(a == b);
        }
    }
    // The boards must exercise both outcomes, or the comparison above says little.
    EXPECT_GT(withRegion, boards / 5);
    EXPECT_LT(withRegion, boards * 4 / 5);
}

// Boards with full rows (where the pass skips whole rows) and holes, settled pass by pass to rest.
Colours SettleBoard(unsigned seed) {
    std::mt19937 rng(seed);
    auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const double density = uni(0.15, 1.0);
    const double blocked = seed % 2 ? uni(0.0, 0.05) : 0.0;
    const int fullRows = static_cast<int>(rng() % 60);
    Colours g(PixelBoard::numRows, std::vector<int>(PixelBoard::numCols, -1));
    for (int r = 0; r < PixelBoard::numRows; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) {
            const bool full = r < fullRows && uni(0, 1) > 0.01;  // a few holes in the full rows
            if (uni(0, 1) < blocked) g[r][c] = -2;
            else if (full || uni(0, 1) < density) g[r][c] = static_cast<int>(rng() % 3);
        }
    return g;
}

TEST_F(SandEquivalence, SettlingPassMovesExactlyLikeTheCellByCellPass) {
    // Passes to rest, each compared with the literal pass from the same board.
    const auto settleBoth = [this] {
        auto refStates = States();
        auto refGrains = Grains();
        int passes = 0;
        for (bool moving = true; moving && passes < 400; ++passes) {
            const bool ours = PixelBoardAccess::SettlePass(*board);
            moving = sandref::SettlePass(refStates, refGrains);
            ASSERT_EQ(ours, moving) << "pass " << passes;
            ASSERT_TRUE(States() == refStates) << "pass " << passes;
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    if (refStates[r][c] == CellState::Occupied) {
                        ASSERT_EQ(Grains()[r][c], refGrains[r][c]) << r << "," << c;
                    }
        }
        EXPECT_LT(passes, 400);
    };
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Lay(SettleBoard(seed));
        settleBoth();
        // Then holes cleared in the resting sand and the grains dropped again higher up, as a clear
        // and a landing do: the pass must see every cell they wrote, though it had found the rows
        // at rest.
        std::mt19937 rng(seed);
        std::vector<SceneObject*> lifted;
        for (int n = 0; n < 400; ++n) {
            const int r = static_cast<int>(rng() % kRows), c = static_cast<int>(rng() % kCols);
            if (States()[r][c] != CellState::Occupied) continue;
            lifted.push_back(Grains()[r][c]);
            PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Keep);
        }
        for (SceneObject* g : lifted) {
            const int r = kRows - 1 - static_cast<int>(rng() % 20), c = static_cast<int>(rng() % kCols);
            if (States()[r][c] == CellState::Empty) PixelBoardAccess::PlaceGrain(*board, r, c, *g);
        }
        settleBoth();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                if (States()[r][c] == CellState::Occupied) {
                    ASSERT_EQ(Grains()[r][c]->WorldPosition().xy(), Coord(r, c));
                }
        // Settled sand then matches exactly as the literal search says, with the colour numbers
        // the board remembered while the grains moved.
        const auto ref = sandref::FindRegion(States(), Grains());
        const auto found = PixelBoardAccess::IsConnectedEdgeToEdge(*board);
        ASSERT_EQ(found != nullptr, ref.region != nullptr);
        if (found) {
            EXPECT_TRUE(*found == *ref.region);
        }
    }
}

}  // namespace
