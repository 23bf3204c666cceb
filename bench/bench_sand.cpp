// The sand core's costs on the real scene built headless: one settling pass, the region search
// (ours and the literal one), and the whole frame of a clear.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/GameSession.h"
#include "tests/SandReference.h"

namespace {

using CellState = PixelBoard::CellState;
constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;

// A game on a throwaway data folder with helpers to lay grains the way the game makes them.
class BenchBoard {
public:
    BenchBoard() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data()) ? tmpl : std::string{};
        SessionConfig config;
        config.dataDir = dir_;
        std::string error;
        session = GameSession::Create(config, &error);
        if (!session) std::abort();
        session->LoadScene();
        session->RunFrames(1);
        SceneObject* o = session->GetEngine().Find("PixelBoard");
        board = o ? o->GetComponent<PixelBoard>() : nullptr;
        if (!board) std::abort();
        for (SceneObject* p = &board->Object(); p; p = p->Parent()) p->SetActive(true);
        session->RunFrames(1);
    }
    ~BenchBoard() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    const PixelBoard::Grid<CellState>& States() { return board->CellGrid().States(); }
    const PixelBoard::Grid<SceneObject*>& Grains() { return board->CellGrid().Grains(); }

    SceneObject* Grain(int r, int c, int colorNum) { return PixelBoardAccess::PlaceGrain(*board, r, c, colorNum); }

    // Puts the settled grains back where `states` and `grains` had them.
    void Restore(const PixelBoard::Grid<CellState>& states, const PixelBoard::Grid<SceneObject*>& grains) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Keep);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                if (states[r][c] == CellState::Occupied) PixelBoardAccess::PlaceGrain(*board, r, c, *grains[r][c]);
    }

    // Every cell full: a one-colour region on the left wall in every row, one column short of the
    // right wall, which holds another colour. Nothing can move and nothing matches.
    void LayWorst() {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) Grain(r, c, c == kCols - 1 ? 2 : 1);
    }
    // The same with a full-width band of a third colour in the lowest `rows` rows.
    void LayBand(int rows = 1) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) Grain(r, c, r < rows ? 0 : c == kCols - 1 ? 2 : 1);
    }

    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;

private:
    std::string dir_;
};

void BM_ScanBaseline(benchmark::State& state) {
    BenchBoard b;
    b.LayWorst();
    const auto& cells = b.States();
    for (auto _ : state) {
        int occupied = 0;
        for (const auto& row : cells)
            for (const auto s : row) occupied += s == CellState::Occupied;
        benchmark::DoNotOptimize(occupied);
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = kRows * kCols;
}
BENCHMARK(BM_ScanBaseline)->Unit(benchmark::kMicrosecond);

void BM_SettlePassFull(benchmark::State& state) {
    BenchBoard b;
    b.LayWorst();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PixelBoardAccess::SettlePass(*b.board));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SettlePassFull)->Name("BM_SettlePass/full")->Unit(benchmark::kMicrosecond);

// Half the cells hold a grain at random, so the pass has real moves to make; the board is put
// back between passes outside the timing.
void BM_SettlePassHalf(benchmark::State& state) {
    BenchBoard b;
    std::mt19937 rng(3);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (rng() % 2) b.Grain(r, c, static_cast<int>(rng() % 3));
    const auto states = b.States();
    const auto grains = b.Grains();
    long moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Restore(states, grains);
        state.ResumeTiming();
        benchmark::DoNotOptimize(PixelBoardAccess::SettlePass(*b.board));
        benchmark::ClobberMemory();
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) moves += b.States()[r][c] != states[r][c];
    state.counters["cells_changed"] = static_cast<double>(moves);
}
BENCHMARK(BM_SettlePassHalf)->Name("BM_SettlePass/half")->Unit(benchmark::kMicrosecond);

// A board as play leaves it between moves: random sand over the lower half, settled until nothing
// moves, with slopes, ledges and the empty rows above.
void BM_SettlePassRest(benchmark::State& state) {
    BenchBoard b;
    std::mt19937 rng(5);
    for (int r = 0; r < kRows / 2; ++r)
        for (int c = 0; c < kCols; ++c)
            if (rng() % 3) b.Grain(r, c, static_cast<int>(rng() % 3));
    while (PixelBoardAccess::SettlePass(*b.board)) {
    }
    for (auto _ : state) {
        if (PixelBoardAccess::SettlePass(*b.board)) state.SkipWithError("the board was not at rest");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SettlePassRest)->Name("BM_SettlePass/rest")->Unit(benchmark::kMicrosecond);

void BM_MatchCheckWorst(benchmark::State& state) {
    BenchBoard b;
    b.LayWorst();
    for (auto _ : state) {
        auto region = PixelBoardAccess::IsConnectedEdgeToEdge(*b.board);
        benchmark::DoNotOptimize(region.get());
    }
}
BENCHMARK(BM_MatchCheckWorst)->Name("BM_MatchCheck/worst")->Unit(benchmark::kMicrosecond);

// The same search with nothing remembered: every colour number is read from its grain.
void BM_MatchCheckWorstCold(benchmark::State& state) {
    BenchBoard b;
    b.LayWorst();
    for (auto _ : state) {
        state.PauseTiming();
        PixelBoardAccess::ForgetColorNums(*b.board);
        state.ResumeTiming();
        auto region = PixelBoardAccess::IsConnectedEdgeToEdge(*b.board);
        benchmark::DoNotOptimize(region.get());
    }
}
BENCHMARK(BM_MatchCheckWorstCold)->Name("BM_MatchCheck/worst_cold")->Unit(benchmark::kMicrosecond);

void BM_MatchCheckLiteralWorst(benchmark::State& state) {
    BenchBoard b;
    b.LayWorst();
    for (auto _ : state) {
        auto found = sandref::FindRegion(b.States(), b.Grains());
        benchmark::DoNotOptimize(found.region.get());
    }
}
BENCHMARK(BM_MatchCheckLiteralWorst)->Name("BM_MatchCheckLiteral/worst")->Unit(benchmark::kMicrosecond);

void BM_MatchCheckBand(benchmark::State& state) {
    BenchBoard b;
    b.LayBand();
    for (auto _ : state) {
        auto region = PixelBoardAccess::IsConnectedEdgeToEdge(*b.board);
        benchmark::DoNotOptimize(region.get());
    }
}
BENCHMARK(BM_MatchCheckBand)->Name("BM_MatchCheck/band")->Unit(benchmark::kMicrosecond);

// The frame in which the check finds the band and clears it: the search, the band's grains handed
// to their vanishing clips, 85 count-up starts, the popup, the wall flash, the shake-free first
// combo, and the rest of the frame that plays all of it. Between rounds the board's routines are
// stopped and the band is laid again, outside the timing. BM_ClearFrame clears one row (85 grains),
// BM_ClearFrame/big forty (3,400 grains), the largest region play usually makes.
void ClearFrame(benchmark::State& state, int bandRows) {
    BenchBoard b;
    b.LayBand(bandRows);
    Engine& engine = b.session->GetEngine();
    for (auto _ : state) {
        b.board->StartRoutine(PixelBoardAccess::CheckForMatchingRows(*b.board));
        b.session->RunFrame();
        state.PauseTiming();
        if (b.States()[0][0] != CellState::Empty) state.SkipWithError("the band was not cleared");
        engine.StopRoutinesOf(b.board->Object());
        PixelBoardAccess::organizeIsPaused(*b.board) = false;
        PixelBoardAccess::fallingIsPaused(*b.board) = false;
        PixelBoardAccess::comboCount(*b.board) = 0;
        PixelBoardAccess::score(*b.board) = 0;  // no milestone screen may stop the game mid-run
        PixelBoardAccess::tempScoreInt(*b.board) = 0;
        b.session->RunFrames(10);  // the vanished grains go
        for (int r = 0; r < bandRows; ++r)
            for (int c = 0; c < kCols; ++c) b.Grain(r, c, 0);
        state.ResumeTiming();
    }
    state.counters["grains"] = bandRows * kCols;
}
void BM_ClearFrame(benchmark::State& state) { ClearFrame(state, 1); }
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);
void BM_ClearFrameBig(benchmark::State& state) { ClearFrame(state, 40); }
BENCHMARK(BM_ClearFrameBig)->Name("BM_ClearFrame/big")->Unit(benchmark::kMicrosecond);

}  // namespace
