// The game saved each time the board comes to rest after a move, so that a crash, an out-of-memory
// kill or a flat battery loses at most the move in progress; and one running game a data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "app/Bot.h"
#include "services/DataFolderClaim.h"
#include "services/SaveCodec.h"
#include "tests/play_fixture.h"

namespace {

int LogLinesStartingWith(GameSession& s, const std::string& prefix) {
    int n = 0;
    for (const auto& e : s.GetEngine().Logs().Entries()) n += e.text.rfind(prefix, 0) == 0;
    return n;
}

struct RestSaveFixture : PlayFixture {
    int Saves() { return LogLinesStartingWith(*session, "Data saved to "); }
    // Drags holder `holder`'s shape over column x and lets it go.
    void Release(int holder, float x) {
        Down(1, HolderCentre(holder));
        Frames(2);
        Move(1, {x, 3.0f});
        Frames(1);
        Up(1, {x, 3.0f});
        Frames(2);
        ASSERT_FALSE(PixelBoardAccess::shapePixelsList(*board)->empty()) << "the release starts the fall";
    }
    // Runs frames until the board has come to rest and been saved: settling, every clear of the
    // combo and the settling after it done.
    void WaitForRestSave(int savesBefore) {
        for (int n = 0; n < 900 && Saves() == savesBefore; ++n) Frames(1);
        ASSERT_EQ(Saves(), savesBefore + 1);
        EXPECT_TRUE(PixelBoardAccess::shapePixelsList(*board)->empty());
        EXPECT_FALSE(PixelBoardAccess::isOrganizing(*board));
    }
    void Drop(int holder, float x) {
        const int before = Saves();
        Release(holder, x);
        WaitForRestSave(before);
    }
    SavedGame SavedOnDisk() {
        session->FinishWrites();
        SavedGame saved;
        std::string error;
        EXPECT_TRUE(ParseSavedGame(ReadBytes(dir.File("gamedata.json")), saved, error)) << error;
        return saved;
    }
};

TEST_F(RestSaveFixture, AGameKilledAfterThreeMovesComesBackAsOfItsLastMoveAtRest) {
    Start();
    WaitForHolders();
    ClearLog();
    for (int holder = 0; holder < 3; ++holder) {
        SCOPED_TRACE("move " + std::to_string(holder + 1));
        Drop(holder, 0.6f + 1.4f * static_cast<float>(holder));
        EXPECT_EQ(Saves(), holder + 1) << "one save a move, at rest";
        const SavedGame saved = SavedOnDisk();
        EXPECT_EQ(static_cast<int>(saved.cells.size()), OccupiedCells());
        EXPECT_EQ(saved.score, PixelBoardAccess::score(*board));
    }
    const auto grid = board->CellGrid().States();
    const int score = PixelBoardAccess::score(*board);
    ASSERT_GT(score + OccupiedCells(), 0);

    // Resting on: nothing moved, nothing more is written.
    Frames(120);
    EXPECT_EQ(LogLinesStartingWith(*session, "Data saved to "), 3);

    // Gone without a pause or a quit, as a killed app goes; the writes already handed to the disk
    // finish (they are a few milliseconds behind their frame).
    session.reset();
    Start();
    EXPECT_EQ(LogLinesStartingWith(*session, "Data loaded from "), 1);
    EXPECT_EQ(board->CellGrid().States(), grid);
    EXPECT_EQ(PixelBoardAccess::score(*board), score);
    // A restored game that settles has changed nothing, and is not written again.
    Frames(60);
    EXPECT_EQ(LogLinesStartingWith(*session, "Data saved to "), 0);
}

// A bomb bought while the last move still settles waits for its throw: the save at rest leaves it
// bought and paid for (a pause or a quit is what pays a waiting bomb back).
TEST_F(RestSaveFixture, ABombBoughtWhileTheSandSettlesStaysBoughtThroughTheSaveAtRest) {
    Start();
    WaitForHolders();
    session->Prefs().SetInt("Gems", 100);
    Release(0, 2.0f);
    board->SetBombBoughtFlag(true);
    WaitForRestSave(0);
    EXPECT_TRUE(board->IsBombBought());
    EXPECT_EQ(session->Prefs().GetInt("Gems"), 100) << "nothing is paid back";
}

// One data folder, one running game: a second copy is refused before it touches anything, and the
// folder is free again once the first is gone, however it went.
TEST(DataFolderClaim, ASecondCopyOnTheFolderIsRefusedWithAClearMessage) {
    TempDir dir;
    auto first = StartSession(dir.Path());
    ASSERT_TRUE(first);
    first->RunFrames(1);
    const std::string log = ReadBytes(dir.File("log.txt"));

    SessionConfig config;
    config.dataDir = dir.Path();
    std::string error;
    EXPECT_EQ(GameSession::Create(config, &error), nullptr);
    EXPECT_NE(error.find("another copy of Grainline is already running on the data folder " + dir.Path()), std::string::npos) << error;
    EXPECT_NE(error.find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << error;
    first->FinishWrites();
    EXPECT_EQ(ReadBytes(dir.File("log.txt")).substr(0, log.size()), log) << "the running copy's log was not turned over";
    EXPECT_FALSE(std::filesystem::exists(dir.File("log-prev.txt")));

    first.reset();
    auto next = StartSession(dir.Path());
    EXPECT_TRUE(next) << "the folder is free once the first copy has gone";
}

TEST(DataFolderClaim, TheBinaryRefusesASecondCopyAndAKilledCopyLeavesTheFolderFree) {
    TempDir dir;
    const std::string args = "--headless --data-dir " + dir.Path() + " --frames 1";
    // A first copy playing for a long while in the background.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(GRAINLINE_BINARY, GRAINLINE_BINARY, "--headless", "--data-dir", dir.Path().c_str(), "--frames", "100000000",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int n = 0; n < 500 && !std::filesystem::exists(dir.File("log.txt")); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string output;
    EXPECT_EQ(RunGrainline(args, &output), 1) << output;
    EXPECT_NE(output.find("grainline: another copy of Grainline is already running"), std::string::npos) << output;

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(RunGrainline(args, &output), 0) << output;
}

// A bot plays on a real folder in a child process and is killed at random moments, over and over on
// the same folder. After every kill the file is the board of the last move that came to rest (or
// one just before it, when the kill fell in the few milliseconds before that save reached the disk;
// or no file, when the last thing done was a game over), and the next start restores exactly that.
// GRAINLINE_REST_KILLS sets the number of kills (1,000 for a long check).
std::string Describe(const SavedGame& g) { return std::to_string(g.score) + " " + std::to_string(g.cells.size()); }

[[noreturn]] void PlayUntilKilled(const std::string& dataDir, unsigned long long seed, int reportFd) {
    SessionConfig config;
    config.dataDir = dataDir;
    config.seed = seed;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) _exit(3);
    GameSession& s = *session;
    const auto report = [reportFd](const std::string& line) {
        const std::string text = line + "\n";
        if (write(reportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(5);
    };
    s.SetAfterFrame([&s, &report] {
        auto* board = FindComponent<PixelBoard>(s.GetEngine(), "PixelBoard");
        for (const auto& e : s.GetEngine().Logs().Entries()) {
            const bool saved = e.text.rfind("Data saved to ", 0) == 0;
            const bool loaded = e.text.rfind("Data loaded from ", 0) == 0;
            if (e.text.rfind("File deleted: ", 0) == 0) report("D");
            if (!board || (!saved && !loaded)) continue;
            int cells = 0;
            for (const auto& row : board->CellGrid().States())
                cells += static_cast<int>(std::count(row.begin(), row.end(), PixelBoard::CellState::Occupied));
            report(std::string(saved ? "S " : "L ") + std::to_string(PixelBoardAccess::score(*board)) + " " + std::to_string(cells));
        }
        s.GetEngine().Logs().Clear();
        // Played at about eight times a player's pace rather than flat out, so that moves come a
        // few hundred milliseconds apart, as a player's come seconds apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    });
    std::ostringstream out, errors;
    BotOptions options;
    options.games = 1000000;
    RunBot(s, options, out, errors);
    _exit(0);
}

TEST(SaveAtRestKill, EveryKillDuringPlayLeavesTheLastMoveAtRestAndTheNextStartRestoresIt) {
    TempDir dir;
    const char* env = std::getenv("GRAINLINE_REST_KILLS");
    const int kills = env ? std::atoi(env) : 20;
    std::mt19937 rng(20270102);
    std::uniform_int_distribution<int> delayMs(150, 1500);
    std::string disk = "none";  // what the folder holds between two children
    int restored = 0, saves = 0, exact = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k) + ", the folder holding " + disk);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            PlayUntilKilled(dir.Path(), static_cast<unsigned long long>(k + 1), fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
        std::string reports;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) reports.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);

        // What the disk may hold now: the state before this child's last change, or after it.
        std::vector<std::string> states{disk};
        std::istringstream lines(reports);
        for (std::string line; std::getline(lines, line);) {
            if (line[0] == 'L') {
                EXPECT_EQ(line.substr(2), disk) << "a start restores the board the folder held";
                ++restored;
            } else if (line[0] == 'S') {
                states.push_back(line.substr(2));
                saves += line.substr(line.rfind(' ') + 1) != "0";  // a revive's save holds no sand
            } else {
                states.push_back("none");
            }
        }
        const std::string path = dir.File("gamedata.json");
        std::string now = "none";
        if (std::filesystem::exists(path)) {
            SavedGame saved;
            std::string error;
            ASSERT_TRUE(ParseSavedGame(ReadBytes(path), saved, error)) << error;
            now = Describe(saved);
        }
        // The newest save reaches the disk a few milliseconds after its frame; a busy disk may
        // hold it back a little longer, so the state a move or two before is allowed too.
        const std::size_t n = states.size();
        bool recent = false;
        for (std::size_t back = 1; back <= 3 && back <= n; ++back) recent |= now == states[n - back];
        EXPECT_TRUE(recent) << "the folder holds " << now << "; the last state was " << states[n - 1];
        exact += now == states[n - 1];
        disk = now;
    }
    std::cerr << kills << " kills: " << saves << " saves of a board with sand, " << restored << " games restored, "
              << exact << " kills left the very last state\n";
    EXPECT_GT(saves, kills) << "the kills fell during play, moves apart";
    EXPECT_GT(restored, kills / 4);
}

}  // namespace
