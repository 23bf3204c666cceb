// A game killed while it saves: a child process plays the real scene on a real data folder and
// saves over and over until it is killed at a random moment; whatever moment that was, the file
// left behind is one whole save that the next start loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "services/SaveCodec.h"
#include "tests/save_fixture.h"

namespace {

// Rows of sand that save number `i` holds, and so how many cells it must have.
int RowsFor(int i) { return 1 + (i * 37) % PixelBoard::numRows; }

[[noreturn]] void SaveForever(const std::string& dataDir, int readyFd) {
    SessionConfig config;
    config.dataDir = dataDir;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) _exit(3);
    session->LoadScene();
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
                const bool sand = PixelBoardAccess::cellStates(*board)[r][c] == PixelBoard::CellState::Occupied;
                if (sand && r >= rows) PixelBoardAccess::ClearCell(*board, r, c, PixelBoard::GrainExit::Keep);
                if (!sand && r < rows) PixelBoardAccess::PlaceGrain(*board, r, c, *grains[static_cast<std::size_t>(r * PixelBoard::numCols + c)]);
            }
        PixelBoardAccess::score(*board) = i;
        board->SaveData();
        if (i == 0 && write(readyFd, "s", 1) != 1) _exit(5);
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
        ASSERT_TRUE(ParseSavedGame(GameFixture::ReadFile(path), saved, error)) << error;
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

// The same with the game binary itself: a headless session whose script pauses the app (which
// saves) over and over, killed at random moments.
TEST(SaveKill, TheHeadlessGameKilledAmidItsPauseSavesLeavesAFileThatLoads) {
    TempDir dir;
    const std::string path = dir.File("gamedata.json");
    SavedGame board = StripedFullBoard();
    board.cells.resize(60 * PixelBoard::numCols);  // sixty rows of sand: a large file, and no game over
    board.score = 4242;
    const std::string text = WriteSavedGame(board);
    {
        std::string script;
        for (int i = 0; i < 3000; ++i) script += "{\"app\":\"pause\"}\n{\"app\":\"resume\"}\n{\"frames\":1}\n";
        std::ofstream(dir.File("saves.jsonl")) << script;
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> delayMs(0, 300);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::ofstream(path, std::ios::trunc) << text;
        std::filesystem::remove(dir.File("log.txt"));  // so that the wait below reads this run's log
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string dataDir = dir.Path();
            const std::string scriptPath = dir.File("saves.jsonl");
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(6);
            execl(GRAINLINE_BINARY, GRAINLINE_BINARY, "--headless", "--data-dir", dataDir.c_str(), "--script",
                  scriptPath.c_str(), static_cast<char*>(nullptr));
            _exit(7);
        }
        // Once its log shows the saves under way, a random moment among them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (GameFixture::ReadFile(dir.File("log.txt")).find("Data saved to ") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed: " << status;

        SavedGame saved;
        std::string error;
        ASSERT_TRUE(ParseSavedGame(GameFixture::ReadFile(path), saved, error)) << error;
        EXPECT_EQ(saved.score, 4242);
        EXPECT_EQ(saved.cells.size(), board.cells.size());
        EXPECT_NE(GameFixture::ReadFile(dir.File("log.txt")).find("Data saved to " + path), std::string::npos);
    }
}

}  // namespace
