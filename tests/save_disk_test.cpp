// Saves on a disk that is full or read-only: a small file system of its own, mounted in a private
// mount namespace of a child process (so nothing is left mounted), where that is allowed. Each
// failed save says so once in the log, the last good file stays, and play goes on; a start on such
// a disk still starts.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/SaveCodec.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/save_fixture.h"

namespace {

constexpr int kSkip = 77;

// Checks in the child, whose failures go back to the parent as text.
struct ChildChecks {
    std::string failures;
    void Check(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
};

int ErrorLines(GameSession& s, const std::string& prefix) {
    int n = 0;
    for (const auto& e : s.GetEngine().Logs().Entries()) n += e.level == LogLevel::Error && e.text.rfind(prefix, 0) == 0;
    return n;
}

PixelBoard* StartedBoard(GameSession& s) {
    s.LoadScene();
    // Straight into play, as Play does once the tutorial has been seen.
    s.GetEngine().Find("MainMenuCanvas")->SetActive(false);
    s.GetEngine().Find("GameplayEssentials")->SetActive(true);
    s.RunFrames(1);
    return FindComponent<PixelBoard>(s.GetEngine(), "PixelBoard");
}

// Fills the file system that holds `dir` to the last byte.
void FillDisk(const std::string& dir) {
    std::FILE* f = std::fopen((dir + "/filler").c_str(), "w");
    if (!f) return;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    while (std::fwrite(block, 1, 1, f) == 1 && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

void OnFullAndReadOnlyDisks(const std::string& dir, ChildChecks& c) {
    const std::string save = dir + "/gamedata.json";
    std::string error;
    {
        SessionConfig config;
        config.dataDir = dir;
        auto session = GameSession::Create(config, &error);
        c.Check(session != nullptr, "the first start failed: " + error);
        if (!session) return;
        PixelBoard* board = StartedBoard(*session);
        c.Check(board != nullptr, "no board");
        if (!board) return;
        session->Prefs().SetInt("Gems", 7);
        PixelBoardAccess::score(*board) = 1234;
        session->Pause(true);
        session->Pause(false);
        const std::string good = ReadDiskFile(save);
        c.Check(good.find("\"score\":1234") != std::string::npos, "the first save was not written: " + good);

        // The store's log of recent writes is folded into its file first: a write that fails on the
        // full disk may shrink that log, and the freed page would let the next save through.
        session->Prefs().Save();
        FillDisk(dir);
        PixelBoardAccess::score(*board) = 5678;
        session->Pause(true);
        session->Pause(false);
        c.Check(ReadDiskFile(save) == good, "a failed save changed the last good file");
        c.Check(ErrorLines(*session, "Data Save Error: ") == 1, "a failed save is not one error line");
        c.Check(session->GetEngine().Logs().Contains("Data saved to " + save), "the good save was not logged");
        // Play goes on: the board runs and the player's points are still there.
        session->RunFrames(60);
        c.Check(PixelBoardAccess::score(*board) == 5678 && !PixelBoardAccess::gameOverFlag(*board), "play did not go on");
        // The store may have given space back as it folded its log meanwhile: full again for the quit.
        FillDisk(dir);
        session->Quit();
        c.Check(ErrorLines(*session, "Data Save Error: ") == 2, "the quit save did not report its failure");
    }
    {
        // The next start on the full disk: the game starts and restores the last good save.
        SessionConfig config;
        config.dataDir = dir;
        auto session = GameSession::Create(config, &error);
        c.Check(session != nullptr, "a start on a full disk failed: " + error);
        if (!session) return;
        PixelBoard* board = StartedBoard(*session);
        c.Check(board && PixelBoardAccess::score(*board) == 1234, "the last good save was not loaded on a full disk");
        c.Check(session->Prefs().GetInt("Gems") == 7, "the store lost a key on a full disk");
    }
    std::remove((dir + "/filler").c_str());
    if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        c.Check(false, std::string("cannot make the disk read-only: ") + std::strerror(errno));
        return;
    }
    {
        SessionConfig config;
        config.dataDir = dir;
        auto session = GameSession::Create(config, &error);
        c.Check(session != nullptr, "a start on a read-only disk failed: " + error);
        if (!session) return;
        PixelBoard* board = StartedBoard(*session);
        c.Check(board && PixelBoardAccess::score(*board) == 1234, "the save was not loaded from a read-only disk");
        if (!board) return;
        c.Check(session->Prefs().GetInt("Gems") == 7, "the store was not read from a read-only disk");
        PixelBoardAccess::score(*board) = 4321;
        session->Pause(true);
        c.Check(ErrorLines(*session, "Data Save Error: ") == 1, "a save on a read-only disk is not one error line");
        c.Check(ReadDiskFile(save).find("\"score\":1234") != std::string::npos, "the last good file is gone");
        SceneObject* notice = session->GetEngine().Find("SaveErrorNotice");
        c.Check(notice && notice->ActiveInHierarchy(), "no notice over play");
        session->Pause(false);
        session->RunFrames(30);
        c.Check(PixelBoardAccess::score(*board) == 4321, "play did not go on");
    }
}

TEST(SaveDisk, AFullOrReadOnlyDiskFailsEachSaveClearlyKeepsTheLastFileAndLetsPlayGoOn) {
    TempDir dir;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("grainline-test", dir.Path().c_str(), "tmpfs", 0, "size=512k") != 0)
            _exit(kSkip);
        ChildChecks checks;
        OnFullAndReadOnlyDisks(dir.Path(), checks);
        const ssize_t written = write(report[1], checks.failures.data(), checks.failures.size());
        _exit(written == static_cast<ssize_t>(checks.failures.size()) && checks.failures.empty() ? 0 : 1);
    }
    close(report[1]);
    std::string failures;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kSkip) GTEST_SKIP() << "no private mounts here; the fault-injecting folder in SaveBoard covers this";
    EXPECT_EQ(WEXITSTATUS(status), 0) << failures;
    EXPECT_EQ(failures, "");
}

}  // namespace
