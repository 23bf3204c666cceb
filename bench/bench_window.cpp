// The desktop window's end: from SIGTERM (what a session manager sends, and what SDL makes of the
// close button too) to the process gone, in the middle of play, with the game saved, every write on
// the disk and the log's last line written. The real program on SDL's dummy video and audio
// drivers, so no display is needed. /0: alone; /1: while another copy of the game holds the
// preferences' file (the quit once waited two seconds for it).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameLog.h"
#include "services/SqlitePreferenceStore.h"

extern char** environ;

namespace {

std::string ScratchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

bool LogHas(const std::string& dir, const std::string& text) {
    std::ifstream in(dir + "/log.txt");
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Starts the game in a window on `dir`, straight into play; its pid, or -1.
pid_t StartInPlay(const std::string& dir) {
    std::filesystem::create_directories(dir);
    {
        GameLog log;
        auto prefs = SqlitePreferenceStore::Open(dir, log);
        if (!prefs) return -1;
        prefs->SetInt("TutorialSeen", 1);
        prefs->SetInt("TutorialPassed", 1);
        prefs->SetInt("RestartFlag", 1);
        prefs->SetInt("Permission:android.permission.POST_NOTIFICATIONS", 1);
        prefs->Save();
    }
    std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string binary = GRAINLINE_BINARY, flag = "--data-dir", folder = dir;
    std::vector<char*> argv{binary.data(), flag.data(), folder.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Into play: the board's first save comes as it starts; then a little play.
    for (int i = 0; i < 1000 && !LogHas(dir, "Vibration service initialised"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pid;
}

void BM_WindowQuitOnSigterm(benchmark::State& state) {
    const bool locked = state.range(0) == 1;
    const std::string scratch = ScratchFolder();
    int run = 0;
    for (auto _ : state) {
        const std::string dir = scratch + "/data" + std::to_string(run++);
        const pid_t pid = StartInPlay(dir);
        if (pid < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        sqlite3* other = nullptr;
        if (locked) {
            sqlite3_open((dir + "/prefs.sqlite").c_str(), &other);
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        const auto begin = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (other) {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !LogHas(dir, "Window closed")) {
            state.SkipWithError("the game did not end cleanly");
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}
BENCHMARK(BM_WindowQuitOnSigterm)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
