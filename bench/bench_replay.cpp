// What recording a replay costs a frame: the recorder's own work for a frame with no input (the
// common case, counted, not written), for a window's frame (its real length, a step line of its
// own: every game played in the window is recorded so), and for a frame of a drag in progress (a
// touch line of its own), with the writer thread taking the text to the disk off the frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Replay.h"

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
        // A window's frames are as long as they really were, each written as a step of its own.
        const double seconds = windowFrames ? 1.0 / 30.0 + 1e-6 * static_cast<double>(++n % 997) : 1.0 / 30.0;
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

}  // namespace
