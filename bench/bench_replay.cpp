// What recording a replay costs a frame: the recorder's own work for a frame with no input (the
// common case, counted, not written), and for a frame of a drag in progress (a touch line of its
// own), with the writer thread taking the text to the disk off the frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Replay.h"

namespace {

std::string ScratchFile() { return (std::filesystem::temp_directory_path() / "grainline-bench-replay").string(); }

void RecordFrames(benchmark::State& state, const std::vector<TouchQueue::Event>& touches) {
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
    for (auto _ : state) {
        for (auto& e : frame) e.position.x = (x += 0.37f);
        recorder.Frame(frame, {}, std::nullopt, 1.0 / 30.0);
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

}  // namespace
