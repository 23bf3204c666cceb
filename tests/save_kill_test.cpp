// A game killed while it saves: a child process plays the real scene on a real data folder and
// saves over and over until it is killed at a random moment; whatever moment that was, the file
// left behind is one whole save that the next start loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <memory>
#include <thread>
#include <vector>

#include "services/SaveCodec.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/save_fixture.h"

namespace {

std::string FindLogText(GameSession& s, const std::string& prefix) {
    for (const auto& e : s.GetEngine().Logs().Entries())
        if (e.text.rfind(prefix, 0) == 0) return e.text;
    return "";
}

// Rows of sand that save number `i` holds, and so how many cells it must have.
int RowsFor(int i) { return 1 + (i * 37) % PixelBoard::numRows; }

[[noreturn]] void SaveForever(const std::string& dataDir, int readyFd) {
    SessionConfig config;
    config.dataDir = dataDir;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) _exit(3);
    session->LoadScene();
    // Straight into play, as Play does once the tutorial has been seen.
    session->GetEngine().Find("MainMenuCanvas")->SetActive(false);
    session->GetEngine().Find("GameplayEssentials")->SetActive(true);
    session->RunFrames(1);
    auto* board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
    if (!board) _exit(4);
    // Grains everywhere once; each save then shows a different number of rows of them, the others
    // taken off the board and kept for a later save.
    std::vector<SceneObject*> grains;
    for (int r = 0; r < PixelBoard::numRows; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) grains.push_back(PixelBoardAccess::PlaceGrain(*board, r, c, c % 2));
    for (int i = 0; i < 1000000; ++i) {
        const int rows = RowsFor(i);
        for (int r = 0; r < PixelBoard::numRows; ++r)
            for (int c = 0; c < PixelBoard::numCols; ++c) {
                const bool sand = board->CellGrid().States()[r][c] == PixelBoard::CellState::Occupied;
                if (sand && r >= rows) PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Keep);
                if (!sand && r < rows) PixelBoardAccess::PlaceGrain(*board, r, c, *grains[static_cast<std::size_t>(r * PixelBoard::numCols + c)]);
            }
        PixelBoardAccess::score(*board) = i;
        board->SaveData();
        if (i == 0) {
            session->FinishWrites();  // the first save on the disk before the killing starts
            if (write(readyFd, "s", 1) != 1) _exit(5);
        }
    }
    _exit(0);
}

TEST(SaveKill, AGameKilledWhileSavingAlwaysLeavesAFileThatLoads) {
    TempDir dir;
    const std::string path = dir.File("gamedata.json");
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int lastScore = -1;
    int scoresSeen = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(path);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveForever(dir.Path(), ready[1]);
        }
        close(ready[1]);
        char byte = 0;
        // The first save is whole before the killing starts, so there is always a file to judge.
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        SavedGame saved;
        std::string error;
        ASSERT_TRUE(ParseSavedGame(ReadDiskFile(path), saved, error)) << error;
        EXPECT_EQ(static_cast<int>(saved.cells.size()), RowsFor(saved.score) * PixelBoard::numCols) << saved.score;
        if (saved.score != lastScore) ++scoresSeen;
        lastScore = saved.score;

        // And the game itself takes it at its next start.
        auto session = StartSession(dir.Path());
        session->RunFrames(1);
        auto* board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(PixelBoardAccess::score(*board), saved.score);
        EXPECT_EQ(session->Analytics().Events().front().name, "Saved_Start");
    }
    // The kills landed at different points of the loop, not all before its second save.
    EXPECT_GT(scoresSeen, 5);
}

// Complete lines of `text` that are exactly `line`.
int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at += line.size())
        n += at == 0 || text[at - 1] == '\n';
    return n;
}

// The same with the game binary itself, 200 times: a headless session whose script stores a
// preference and then pauses the app (which saves) over and over, killed at a random moment. The
// file left behind always loads, and the store opens with every key stored before the kill: the
// log's count of saves tells how far the script got.
TEST(SaveKill, TheHeadlessGameKilledAmidItsPauseSavesLeavesAFileThatLoadsAndEveryStoredKey) {
    TempDir dir;
    SavedGame board = StripedFullBoard();
    board.cells.resize(60 * PixelBoard::numCols);  // sixty rows of sand: a large file, and no game over
    board.score = 4242;
    const std::string text = WriteSavedGame(board);
    {
        // Into play from the menu first; then iteration i stores "Kill<i>" = i and pauses, which
        // saves, so after n saves the keys "Kill0" to "Kill<n-1>" are stored.
        std::string script = "{\"pref\":{\"key\":\"TutorialSeen\",\"int\":1}}\n{\"press\":\"PlayButtonPressed\"}\n";
        for (int i = 0; i < 3000; ++i)
            script += "{\"pref\":{\"key\":\"Kill" + std::to_string(i) + "\",\"int\":" + std::to_string(i) +
                      "}}\n{\"app\":\"pause\"}\n{\"app\":\"resume\"}\n{\"frames\":1}\n";
        std::ofstream(dir.File("saves.jsonl")) << script;
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delayMs(0, 150);
    // Eight games at a time, each in a data folder of its own, so that 200 kills take well under a
    // minute; each is killed at its own random moment after its first save.
    constexpr int kRounds = 200;
    constexpr int kAtOnce = 8;
    const std::string script = ReadDiskFile(dir.File("saves.jsonl"));
    int killedMidRun = 0;
    int mostSaves = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int batch = 0; batch < kRounds / kAtOnce; ++batch) {
        std::vector<std::unique_ptr<TempDir>> dirs;
        std::vector<pid_t> children;
        for (int k = 0; k < kAtOnce; ++k) {
            auto& d = dirs.emplace_back(std::make_unique<TempDir>());
            std::ofstream(d->File("gamedata.json"), std::ios::trunc) << text;
            std::ofstream(d->File("saves.jsonl")) << script;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const std::string dataDir = d->Path();
                const std::string scriptPath = d->File("saves.jsonl");
                if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(6);
                execl(GRAINLINE_BINARY, GRAINLINE_BINARY, "--headless", "--data-dir", dataDir.c_str(), "--script",
                      scriptPath.c_str(), static_cast<char*>(nullptr));
                _exit(7);
            }
            children.push_back(child);
        }
        for (int k = 0; k < kAtOnce; ++k) {
            const int round = batch * kAtOnce + k;
            SCOPED_TRACE("round " + std::to_string(round));
            const TempDir& d = *dirs[static_cast<std::size_t>(k)];
            const std::string path = d.File("gamedata.json");
            // Once its log shows the saves under way, a random moment among them.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (ReadDiskFile(d.File("log.txt")).find("Data saved to ") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
            const pid_t child = children[static_cast<std::size_t>(k)];
            ASSERT_EQ(kill(child, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed: " << status;
            ++killedMidRun;

            SavedGame saved;
            std::string error;
            ASSERT_TRUE(ParseSavedGame(ReadDiskFile(path), saved, error)) << error;
            EXPECT_EQ(saved.score, 4242);
            EXPECT_EQ(saved.cells.size(), board.cells.size());

            const int saves = CountLines(ReadDiskFile(d.File("log.txt")), "Data saved to " + path);
            ASSERT_GE(saves, 1);
            mostSaves = std::max(mostSaves, saves);
            {
                TestLog log;
                auto prefs = SqlitePreferenceStore::Open(d.Path(), log, &error);
                ASSERT_TRUE(prefs) << error;
                EXPECT_FALSE(prefs->InMemory());
                EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
                for (int i = 0; i < saves; ++i) {
                    const std::string key = "Kill" + std::to_string(i);
                    ASSERT_TRUE(prefs->HasKey(key)) << key << " after " << saves << " saves";
                    EXPECT_EQ(prefs->GetInt(key), i);
                }
            }
            // Every tenth round the game itself takes the file at its next start.
            if (round % 10 == 0) {
                auto session = StartSession(d.Path());
                session->RunFrames(1);
                auto* loaded = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
                ASSERT_NE(loaded, nullptr);
                EXPECT_EQ(PixelBoardAccess::score(*loaded), 4242);
                EXPECT_EQ(FindLogText(*session, "Data Load Error: "), "");
            }
        }
    }
    EXPECT_EQ(killedMidRun, kRounds);
    // The kills landed at many points of the run, not all at its first save.
    EXPECT_GT(mostSaves, 5);
    std::printf("[ kills ] %d kills survived in %.1f s (up to %d saves before a kill)\n", killedMidRun,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), mostSaves);
}

}  // namespace
