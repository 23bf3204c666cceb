// The data folder against real files in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/LocalDataFolder.h"
#include "tests/TestSupport.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LocalDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()) << "mkdtemp failed"; }
    TempDir dir;
    LocalDataFolder files{dir.Path()};
};

TEST_F(LocalDataFolderTest, WriteAllReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const std::string path = dir / "save.json";
    std::string error;
    ASSERT_TRUE(files.WriteAll(path, std::string(300000, 'a'), &error)) << error;
    std::string binary("short\0with\0zeros", 16);
    ASSERT_TRUE(files.WriteAll(path, binary, &error)) << error;

    EXPECT_EQ(files.ReadAll(path), binary);
    EXPECT_EQ(files.Size(path), 16);
    EXPECT_TRUE(files.Exists(path));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"save.json"});
}

TEST_F(LocalDataFolderTest, LeftoversOfAKilledWriterAreRemovedButALiveWritersAreKept) {
    std::ofstream(dir / "gamedata.json") << "{}";
    // pid 0 is never a writer, 2^22+ is beyond Linux's pid range: both name no running process.
    std::ofstream(dir / "gamedata.json.tmp-4194305-1") << "{\"sco";
    std::ofstream(dir / ("gamedata.json.tmp-" + std::to_string(::getpid()) + "-3")) << "in progress";
    std::ofstream(dir / "notes.tmp-abc") << "not ours";
    EXPECT_EQ(files.RemoveLeftoverTemporaries(), 1);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"gamedata.json", "gamedata.json.tmp-" + std::to_string(::getpid()) + "-3",
                                                           "notes.tmp-abc"}));
}

TEST_F(LocalDataFolderTest, FailedWriteKeepsTheOldFile) {
    const std::string path = dir / "save.json";
    ASSERT_TRUE(files.WriteAll(path, "old contents"));

    // A file size limit makes the write itself fail part way, for root too.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool wrote = files.WriteAll(path, std::string(5000, 'n'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(files.ReadAll(path), "old contents");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"save.json"});
}

TEST_F(LocalDataFolderTest, WriteIntoAMissingFolderFailsNamingThePath) {
    const std::string path = dir / "missing/save.json";
    std::string error;
    EXPECT_FALSE(files.WriteAll(path, "x", &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(LocalDataFolderTest, RenameNeverReplacesAndMissingFilesAnswerPlainly) {
    ASSERT_TRUE(files.WriteAll(dir / "a", "A"));
    ASSERT_TRUE(files.WriteAll(dir / "b", "B"));
    EXPECT_FALSE(files.Rename(dir / "a", dir / "b"));
    EXPECT_EQ(files.ReadAll(dir / "a"), "A");
    EXPECT_EQ(files.ReadAll(dir / "b"), "B");
    EXPECT_TRUE(files.Rename(dir / "a", dir / "c"));
    EXPECT_EQ(files.ReadAll(dir / "c"), "A");
    EXPECT_FALSE(files.Exists(dir / "a"));

    EXPECT_TRUE(files.Delete(dir / "c"));
    EXPECT_FALSE(files.Delete(dir / "c"));
    EXPECT_EQ(files.Size(dir / "c"), -1);
    EXPECT_EQ(files.ReadAll(dir / "c"), std::nullopt);
    EXPECT_EQ(files.ReadAll(dir.Path()), std::nullopt);  // a folder is not a file
}

TEST_F(LocalDataFolderTest, PrepareMakesNestedFoldersAndNamesAPathItCannotUse) {
    std::string error;
    EXPECT_TRUE(LocalDataFolder::Prepare(dir / "one/two/three", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "one/two/three"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "one/two/three"));  // the probe is gone

    ASSERT_TRUE(files.WriteAll(dir / "file", "x"));
    for (const std::string& bad : {dir / "file", dir / "file/sub"}) {
        error.clear();
        EXPECT_FALSE(LocalDataFolder::Prepare(bad, &error));
        EXPECT_NE(error.find("\"" + bad + "\""), std::string::npos) << error;
    }
}

}  // namespace
