// What finding buttons costs the real scene, as the bot and a finger ask for them once a frame has
// run: the frame itself is not timed, only the lookups after it, so that whatever the router keeps
// from one lookup to the next is made afresh each iteration as in play.
//   /board  in play over a board of 5,100 grains: a finger going down and coming up on the board
//           and the bot's five checks for a screen to dismiss (none is shown);
//   /menu   on the main menu: the bot's check for PLAY, a tap on its centre, and a key's tap test.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/GameSession.h"
#include "engine/Button.h"

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string{};
        if (path_.empty()) std::abort();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::unique_ptr<GameSession> Session(const std::string& dir) {
    SessionConfig config;
    config.dataDir = dir;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) std::abort();
    session->Prefs().SetInt("TutorialPassed", 1);
    session->LoadScene();
    return session;
}

constexpr std::array<const char*, 5> kBotChecks = {"ReviveWatchAdButton", "PlayButtonPressed", "TutorialContinueButton",
                                                   "ScoreReachedScreenContinueButton", "ColorUnlockScreenContinueButton"};

void BM_ButtonLookupsBoard(benchmark::State& state) {
    ScratchFolder dir;
    auto session = Session(dir.Path());
    Engine& engine = session->GetEngine();
    engine.Find("MainMenuCanvas")->SetActive(false);
    engine.Find("GameplayEssentials")->SetActive(true);
    session->RunFrames(2);
    SceneObject* o = engine.Find("PixelBoard");
    PixelBoard* board = o ? o->GetComponent<PixelBoard>() : nullptr;
    if (!board) std::abort();
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) PixelBoardAccess::PlaceGrain(*board, r, c, (r / 4) % 3);
    session->RunFrames(2);
    const Vector2 onBoard{540.0f, 700.0f};
    int found = 0;
    for (auto _ : state) {
        session->RunFrame();
        const auto start = std::chrono::steady_clock::now();
        found += engine.Buttons().ButtonAt(onBoard) != nullptr;
        found += engine.Buttons().ButtonAt(onBoard) != nullptr;
        for (const char* handler : kBotChecks) found += engine.Buttons().FindShown(handler) != nullptr;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ButtonLookupsBoard)->Name("BM_ButtonLookups/board")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ButtonLookupsMenu(benchmark::State& state) {
    ScratchFolder dir;
    auto session = Session(dir.Path());
    Engine& engine = session->GetEngine();
    session->RunFrames(2);
    int found = 0;
    for (auto _ : state) {
        session->RunFrame();
        const auto start = std::chrono::steady_clock::now();
        const Button* play = engine.Buttons().FindShown("PlayButtonPressed");
        if (play) {
            const auto box = engine.Buttons().BoxOf(*play);
            found += box && engine.Buttons().ButtonAt(box->centre) == play;
            found += engine.Buttons().TappableAtCentre(*play);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (found != 2 * static_cast<int>(state.iterations())) state.SkipWithError("PLAY was not found where it is drawn");
}
BENCHMARK(BM_ButtonLookupsMenu)->Name("BM_ButtonLookups/menu")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
