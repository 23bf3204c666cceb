// What recording a replay costs a frame: the recorder's own work for a frame with no input (the
// common case, counted, not written), for a window's frame (its real length, a step line of its
// own: every game played in the window is recorded so), and for a frame of a drag in progress (a
// touch line of its own), with the writer thread taking the text to the disk off the frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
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
