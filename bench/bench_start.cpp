// The headless start: from opening the data folder to the end of the first frame, as a newly
// launched game sees it, and the part of it that draws the generated pictures.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSession.h"
#include "scene/Pictures.h"

namespace {

// A folder for the run's data folders, removed at the end.
std::string ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// Seconds from creating the session to the end of its first frame.
double StartToFirstFrame(const std::string& dir) {
    const auto begin = std::chrono::steady_clock::now();
    SessionConfig config;
    config.dataDir = dir;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) std::abort();
    session->LoadScene();
    session->RunFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// A child process of this benchmark program runs one start in the folder named by kDirVariable
// and writes its seconds to the file named by kResultVariable. The child benchmark is registered
// only in such a child, which is started afresh (exec, not a bare fork), so nothing the game keeps
// once made (pictures, decoded sounds) exists yet.
constexpr const char* kResultVariable = "GRAINLINE_BENCH_START_RESULT";
constexpr const char* kDirVariable = "GRAINLINE_BENCH_START_DIR";

void BM_HeadlessStartChild(benchmark::State& state) {
    const char* result = std::getenv(kResultVariable);
    const char* dir = std::getenv(kDirVariable);
    for (auto _ : state) {
        const double seconds = StartToFirstFrame(dir ? dir : "");
        std::ofstream(result) << seconds << "\n";
    }
}
const bool kChildRegistered = std::getenv(kResultVariable) != nullptr &&
                              benchmark::RegisterBenchmark("BM_HeadlessStartChild", BM_HeadlessStartChild)->Iterations(1) != nullptr;

// Seconds of one start in a fresh process on `dir`; a negative value when it failed.
double StartInFreshProcess(const std::string& dir, const std::string& result) {
    std::filesystem::remove(result);
    const pid_t child = fork();
    if (child == 0) {
        setenv(kResultVariable, result.c_str(), 1);
        setenv(kDirVariable, dir.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execl("/proc/self/exe", "grainline_bench", "--benchmark_filter=^BM_HeadlessStartChild/", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = -1.0;
    std::ifstream in(result);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> seconds)) return -1.0;
    return seconds;
}

// /0: the first launch, on an empty data folder (the stores are created); /1: a later launch, on
// the folder an earlier one left.
void BM_HeadlessStart(benchmark::State& state) {
    const bool later = state.range(0) == 1;
    const std::string scratch = ScratchFolder();
    const std::string result = scratch + "/seconds.txt";
    const std::string kept = scratch + "/data";
    if (later && StartInFreshProcess(kept, result) < 0) state.SkipWithError("the first start failed");
    int run = 0;
    for (auto _ : state) {
        const std::string dir = later ? kept : scratch + "/data" + std::to_string(run++);
        const double seconds = StartInFreshProcess(dir, result);
        if (seconds < 0) {
            state.SkipWithError("the start in a fresh process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}
BENCHMARK(BM_HeadlessStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The generated pictures alone: icons, bomb, blast, glow, ceiling band and plate corners.
void BM_DrawIcons(benchmark::State& state) {
    for (auto _ : state) {
        pictures::Icons icons = pictures::DrawIcons();
        benchmark::DoNotOptimize(icons.star->pixels.data());
    }
}
BENCHMARK(BM_DrawIcons)->Unit(benchmark::kMillisecond);

}  // namespace
