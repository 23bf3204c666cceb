// The whole game's frame on the real scene built headless: one engine frame while the board is
// settling and matching, the frame that reloads the scene after a game over, and the bot playing
// full games through the touch input.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "Scripts/Tetromino.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "services/SqlitePreferenceStore.h"

namespace {

constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;

// A data folder that goes when the benchmark ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string{};
        if (path_.empty()) std::abort();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::unique_ptr<GameSession> NewSession(const std::string& dir) {
    SessionConfig config;
    config.dataDir = dir;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) std::abort();
    return session;
}

// A board kept busy: a heap of colour-1 and colour-2 bands that never reach from wall to wall,
// and colour-0 bars dropped on it one after another, which settle over it and clear whenever
// they join both walls - so every match check searches a well-filled board.
class BusyBoard {
public:
    BusyBoard() { Start(); }

    void Start() {
        board_ = nullptr;
        session_.reset();
        std::filesystem::remove(dir_.Path() + "/gamedata.json");
        session_ = NewSession(dir_.Path());
        session_->Prefs().SetInt("TutorialPassed", 1);
        session_->LoadScene();
        // Straight into play, as Play does once the tutorial has been seen.
        session_->GetEngine().Find("MainMenuCanvas")->SetActive(false);
        session_->GetEngine().Find("GameplayEssentials")->SetActive(true);
        session_->RunFrames(2);
        SceneObject* o = session_->GetEngine().Find("PixelBoard");
        board_ = o ? o->GetComponent<PixelBoard>() : nullptr;
        if (!board_) std::abort();
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < kCols; ++c) Grain(r, c, (c / 12) % 2 + 1);
        drops_ = 0;
        lastCombo_ = 0;
    }

    // Runs untimed frames, dropping a bar whenever the board rests, until it settles or matches.
    void UntilBusy() {
        for (;;) {
            if (PixelBoardAccess::gameOverFlag(*board_)) Start();
            const bool falling = !PixelBoardAccess::shapePixelsList(*board_)->empty();
            const bool settling = PixelBoardAccess::isOrganizing(*board_) || PixelBoardAccess::organizeIsPaused(*board_);
            if (!falling && settling) return;
            if (!falling && !settling) Drop();
            session_->RunFrame();
            Count();
        }
    }

    void Frame() {
        session_->RunFrame();
        Count();
    }
    // Matches seen so far, to show that the frames timed include clears.
    long long Clears() const { return clears_; }

private:
    void Grain(int r, int c, int colorNum) { PixelBoardAccess::PlaceGrain(*board_, r, c, colorNum); }

    void Count() {
        const int combo = PixelBoardAccess::comboCount(*board_);
        if (combo > lastCombo_) clears_ += combo - lastCombo_;
        lastCombo_ = combo;
    }

    void Drop() {
        // Left, right, middle: the bar reaches both walls by its third landing.
        static constexpr float kXs[] = {0.8f, 3.4f, 2.1f};
        const Tetromino::Mask& mask = Tetromino::I;
        const int top = std::min(board_->GetLowestEmptyRow() + Tetromino::Rows(mask) + 10, kRows - 1);
        PixelBoardAccess::tempTetrominoRow(*board_) = top;
        PixelBoardAccess::CreateTetromino(*board_, mask, kXs[drops_++ % 3], 0);
    }

    ScratchDir dir_;
    std::unique_ptr<GameSession> session_;
    PixelBoard* board_ = nullptr;
    int drops_ = 0;
    int lastCombo_ = 0;
    long long clears_ = 0;
};

void BM_GameFrame(benchmark::State& state) {
    BusyBoard busy;
    for (auto _ : state) {
        state.PauseTiming();
        busy.UntilBusy();
        state.ResumeTiming();
        busy.Frame();
    }
    state.counters["clears"] = static_cast<double>(busy.Clears());
}
BENCHMARK(BM_GameFrame)->Name("BM_GameFrame/busy")->Unit(benchmark::kMicrosecond);

PixelBoard& BoardOf(GameSession& session) {
    SceneObject* o = session.GetEngine().Find("PixelBoard");
    PixelBoard* board = o ? o->GetComponent<PixelBoard>() : nullptr;
    if (!board) std::abort();
    return *board;
}

// 60 full rows, as a lost game leaves the board: 5,100 grains.
void FillSixtyRows(PixelBoard& board) {
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < kCols; ++c) PixelBoardAccess::PlaceGrain(board, r, c, (r / 4) % 3);
}

// Runs the frames that free what earlier frames left behind, so that each iteration starts alike.
void FreeLeftovers(GameSession& session) {
    while (session.GetEngine().FreeingPending()) session.RunFrame();
}

// The frame that rebuilds the scene after a game over (the restart): the old scene's objects go,
// with a board of 5,100 grains, and the new scene is built and comes alive. The data folder is
// kept, so this is a returning player's reload. `/next` times the new scene's first frame instead,
// where every behaviour starts; `/after` the 30 frames after that, in which the old grains are freed.
void SceneReload(benchmark::State& state, int timed) {
    ScratchDir dir;
    auto session = NewSession(dir.Path());
    session->LoadScene();
    for (auto _ : state) {
        state.PauseTiming();
        session->RunFrames(2);  // the new scene's first frames, with their starts and saves
        FreeLeftovers(*session);
        FillSixtyRows(BoardOf(*session));
        session->GetEngine().Reload();
        if (timed == 0) state.ResumeTiming();
        session->RunFrame();
        if (timed == 1) state.ResumeTiming();
        if (timed >= 1) session->RunFrame();
        if (timed == 2) {
            state.ResumeTiming();
            session->RunFrames(30);
        }
    }
}
void BM_SceneReload(benchmark::State& state) { SceneReload(state, 0); }
BENCHMARK(BM_SceneReload)->Iterations(60)->Unit(benchmark::kMicrosecond);
void BM_SceneReloadNext(benchmark::State& state) { SceneReload(state, 1); }
BENCHMARK(BM_SceneReloadNext)->Name("BM_SceneReload/next")->Iterations(60)->Unit(benchmark::kMicrosecond);
void BM_SceneReloadAfter(benchmark::State& state) { SceneReload(state, 2); }
BENCHMARK(BM_SceneReloadAfter)->Name("BM_SceneReload/after30")->Iterations(60)->Unit(benchmark::kMicrosecond);

// These run a fixed number of times: an iteration spends far longer untimed (filling the board, the
// frames in between) than timed.

// A revive on a board of 5,100 grains. `/frame`: the revive's own frame, in which every grain
// starts to vanish and the emptied board is saved; `/leave`: the frame a quarter second later in
// which the vanished grains all leave the scene.
void Revive(benchmark::State& state, bool leave) {
    ScratchDir dir;
    auto session = NewSession(dir.Path());
    session->Prefs().SetInt("TutorialPassed", 1);
    session->LoadScene();
    session->GetEngine().Find("MainMenuCanvas")->SetActive(false);
    session->GetEngine().Find("GameplayEssentials")->SetActive(true);
    session->RunFrames(2);
    PixelBoard& board = BoardOf(*session);
    for (auto _ : state) {
        state.PauseTiming();
        FreeLeftovers(*session);
        FillSixtyRows(board);
        const std::size_t grains = board.Object().Children().size();
        if (!leave) state.ResumeTiming();
        board.StartRoutine(board.ReviveGame());
        session->RunFrame();
        if (!leave) state.PauseTiming();
        session->RunFrames(6);
        const std::size_t before = board.Object().Children().size();
        state.ResumeTiming();
        if (leave) session->RunFrame();
        state.PauseTiming();
        if (!leave) session->RunFrame();
        if (before != grains || board.Object().Children().size() + 5000 > grains)
            state.SkipWithError("the grains did not leave in the frame timed");
        state.ResumeTiming();
    }
}
void BM_ReviveFrame(benchmark::State& state) { Revive(state, false); }
BENCHMARK(BM_ReviveFrame)->Name("BM_Revive/frame")->Iterations(60)->Unit(benchmark::kMicrosecond);
void BM_ReviveLeave(benchmark::State& state) { Revive(state, true); }
BENCHMARK(BM_ReviveLeave)->Name("BM_Revive/leave")->Iterations(60)->Unit(benchmark::kMicrosecond);

// Swallows the bot's lines.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// The bot over 20,000 frames of full games, as the soak runs it: frames per second of wall time.
void BM_BotFrames(benchmark::State& state) {
    NullBuffer sink;
    std::ostream quiet(&sink);
    long long frames = 0;
    for (auto _ : state) {
        ScratchDir dir;
        auto session = NewSession(dir.Path());
        BotOptions options;
        options.games = 1000000;
        options.maxFrames = state.range(0);
        if (RunBot(*session, options, quiet, quiet) != 0) state.SkipWithError("the bot wrote an error line");
        frames += session->GetEngine().GameClock().FrameCount();
    }
    state.counters["framesPerSecond"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotFrames)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
