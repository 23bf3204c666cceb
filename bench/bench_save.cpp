// The saved game of a full board (8,755 cells) written to and read from memory: our writer and
// reader against the same document through nlohmann::ordered_json.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Json.h"
#include "services/BackgroundWriter.h"
#include "services/LocalDataFolder.h"
#include "services/SaveCodec.h"
#include "services/SaveCodecBaseline.h"

namespace {

SavedGame FullBoard() {
    SavedGame g;
    g.score = 1234567;
    g.playerLife = 1;
    g.fourthColorUnlocked = true;
    g.fifthColorUnlocked = true;
    g.sixthColorUnlocked = true;
    g.nextScoreTargetG = 1300000;
    for (int r = 0; r < 103; ++r)
        for (int c = 0; c < 85; ++c) g.cells.push_back({r, c, SavedCellState::Occupied, (r * 3 + c) % 7});
    return g;
}

void BM_SaveFull(benchmark::State& state) {
    const SavedGame game = FullBoard();
    std::string out;
    for (auto _ : state) {
        WriteSavedGame(game, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(out.size()));
}
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMicrosecond);

void BM_LoadFull(benchmark::State& state) {
    const std::string text = WriteSavedGame(FullBoard());
    SavedGame game;
    std::string error;
    for (auto _ : state) {
        if (!ParseSavedGame(text, game, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(game.cells.data());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(text.size()));
}
BENCHMARK(BM_LoadFull)->Unit(benchmark::kMicrosecond);

void BM_SaveNlohmann(benchmark::State& state) {
    const SavedGame game = FullBoard();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out = WriteSavedGameNlohmann(game);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(size));
}
BENCHMARK(BM_SaveNlohmann)->Unit(benchmark::kMicrosecond);

void BM_LoadNlohmann(benchmark::State& state) {
    const std::string text = WriteSavedGame(FullBoard());
    SavedGame game;
    std::string error;
    for (auto _ : state) {
        if (!ParseSavedGameNlohmann(text, game, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(game.cells.data());
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(text.size()));
}
BENCHMARK(BM_LoadNlohmann)->Unit(benchmark::kMicrosecond);

// The frame that saves a board of `rows` rows of sand (103: full) into a data folder on the real
// disk (the system's temporary folder, or TMPDIR): the text made and written, with the flush to the
// disk and the rename into place in the frame (background 0) or handed to the writer's thread
// (background 1). Only the frame's part is timed; the writer finishes between frames, as it does
// between saves in play.
void BM_SaveFrame(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SavedGame game = FullBoard();
    game.cells.resize(static_cast<std::size_t>(state.range(1)) * 85);
    const std::string path = folder + "/gamedata.json";
    {
        BackgroundWriter writer;
        LocalDataFolder files(folder, state.range(0) ? &writer : nullptr);
        std::string text;
        std::string error;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            WriteSavedGame(game, text);
            if (!files.WriteAll(path, text, &error)) state.SkipWithError(error.c_str());
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            writer.Finish();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SaveFrame)
    ->ArgNames({"background", "rows"})
    ->ArgsProduct({{0, 1}, {20, 103}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// One object of N members through the JSON reader, as `grainline prefs` and scripts use it: the time
// per member stays flat as N grows.
void BM_JsonObjectMembers(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    for (auto _ : state) {
        JsonParseResult parsed = ParseJson(text);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_JsonObjectMembers)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
