// What recording a replay costs a frame: the recorder's own work for a frame with no input (the
// common case, counted, not written), for a window's frame (its real length, a step line of its
// own: every game played in the window is recorded so), and for a frame of a drag in progress (a
// touch line of its own), with the writer thread taking the text to the disk off the frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/SessionInput.h"

namespace {

std::string ScratchFile() { return (std::filesystem::temp_directory_path() / "grainline-bench-replay").string(); }

void RecordFrames(benchmark::State& state, const std::vector<TouchQueue::Event>& touches, bool windowFrames = false) {
    ReplayRecorder recorder;
    ReplayHeader header;
    header.version = std::string(BuildVersion());
    std::string error;
    // A large bound: the benchmark measures recording, not the stop at the bound.
    if (!recorder.Open(ScratchFile(), header, &error, std::size_t{1} << 40)) {
        state.SkipWithError(error.c_str());
        return;
    }
    float x = 100.0f;
    std::vector<TouchQueue::Event> frame = touches;
    long long n = 0;
    for (auto _ : state) {
        for (auto& e : frame) e.position.x = (x += 0.37f);
        // A window's frames are as long as they really were, to the millisecond, each written as a
        // step of its own.
        const double seconds = windowFrames ? (++n % 3 == 0 ? 0.034 : 0.033) : 1.0 / 30.0;
        recorder.Frame(frame, {}, std::nullopt, seconds);
    }
    recorder.Finish(nullptr);
    state.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(recorder.Bytes()) / static_cast<double>(state.iterations()));
    std::remove(ScratchFile().c_str());
}

void BM_RecordIdleFrame(benchmark::State& state) { RecordFrames(state, {}); }
BENCHMARK(BM_RecordIdleFrame);

void BM_RecordDragFrame(benchmark::State& state) {
    RecordFrames(state, {{TouchQueue::Kind::Move, 0, {512.25f, 1404.5f}}});
}
BENCHMARK(BM_RecordDragFrame);

// The window's every frame, recorded without asking: a real frame length, no input.
void BM_RecordWindowFrame(benchmark::State& state) { RecordFrames(state, {}, true); }
BENCHMARK(BM_RecordWindowFrame);

std::unique_ptr<GameSession> Session(const std::string& dataDir, bool recordGames) {
    SessionConfig config;
    config.dataDir = dataDir;
    config.seed = 8;
    config.recordGames = recordGames;
    std::string error;
    return GameSession::Create(config, &error);
}

// A frame of the game with "Watch best game" playing at real speed: the player's own frame (its
// menu, under the bar) and the played game's frame it pays for. The best game is the second of two
// bot games, watched again from its start each time it ends.
void BM_WatchingFrame(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grainline-bench-watch";
    std::filesystem::remove_all(folder);
    {
        auto recording = Session(folder.string(), true);
        BotOptions bot;
        bot.games = 2;
        std::ostringstream out, errors;
        if (!recording || RunBot(*recording, bot, out, errors) != 0) {
            state.SkipWithError("the bot could not play");
            return;
        }
        recording->Quit();
    }
    auto session = Session(folder.string(), false);
    session->LoadScene();
    session->RunFrames(5);
    ReplayPlayer& player = *session->Player();
    const auto watch = [&] {
        PressButton(*session, "WatchBestGame", nullptr);
        while (player.GetState() == GamePlayback::State::Finding) session->RunFrame();
    };
    watch();
    for (auto _ : state) {
        session->RunFrame();
        if (player.GetState() != GamePlayback::State::Playing) {
            state.PauseTiming();
            PressButton(*session, "LeavePlayback", nullptr);
            watch();
            state.ResumeTiming();
        }
    }
    session.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WatchingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// How long "Watch best game" takes to find a best game that began 30 minutes into a long start of
// the app (108,000 frames, a window's 60 a second): the recording is run unseen up to the frame
// before it, as fast as the owner's frames let it.
void BM_FindLateBestGame(benchmark::State& state) {
    constexpr long long kStart = 108000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grainline-bench-late-best";
    std::filesystem::remove_all(folder);
    {
        auto recording = Session(folder.string(), true);
        BotOptions bot;
        bot.games = 1000000;
        bot.maxFrames = kStart + 600;
        std::ostringstream out, errors;
        if (!recording) {
            state.SkipWithError("no session");
            return;
        }
        RunBot(*recording, bot, out, errors);
        recording->Quit();
    }
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "replays"))
        if (entry.path().extension() == ".jsonl") name = entry.path().filename().string();
    {
        std::ofstream best(folder / "replays" / "best.json", std::ios::trunc);
        best << R"({"file": ")" << name << R"(", "score": 1, "start": )" << kStart << R"(, "end": )" << kStart + 500
             << R"(, "when": "2026-01-01 12:00:00"})";
    }
    auto session = Session(folder.string(), false);
    session->LoadScene();
    session->RunFrames(5);
    ReplayPlayer& player = *session->Player();
    long long ownerFrames = 0;
    for (auto _ : state) {
        PressButton(*session, "WatchBestGame", nullptr);
        ownerFrames = 0;
        while (player.GetState() == GamePlayback::State::Finding) {
            session->RunFrame();
            ++ownerFrames;
        }
        state.PauseTiming();
        if (player.GetState() != GamePlayback::State::Playing) state.SkipWithError("the best game was not found");
        PressButton(*session, "LeavePlayback", nullptr);
        session->RunFrames(2);
        state.ResumeTiming();
    }
    state.counters["owner frames"] = static_cast<double>(ownerFrames);
    session.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FindLateBestGame)->Unit(benchmark::kSecond)->Iterations(3);
