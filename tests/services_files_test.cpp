// The data folder against real files in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "services/BackgroundWriter.h"
#include "tests/WriterGate.h"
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

std::map<std::string, std::string> Contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : Names(dir)) files[name] = ReadBytes(dir + "/" + name);
    return files;
}

TEST(DeferredDataFolder, APendingWriteLooksFinishedToWhateverReadsSizesDeletesOrRenamesItsPath) {
    struct Case {
        const char* name;
        const char* old;  // what save.json held before, or nothing
        // Done while the writes of "one" then "two!" to save.json are still pending.
        std::function<void(LocalDataFolder&, const std::string& path)> act;
        std::map<std::string, std::string> after;
    };
    const std::vector<Case> cases{
        {"read", "an old save", [](LocalDataFolder& f, const std::string& p) { EXPECT_EQ(f.ReadAll(p), "two!"); },
         {{"save.json", "two!"}}},
        {"size", "an old save", [](LocalDataFolder& f, const std::string& p) { EXPECT_EQ(f.Size(p), 4); },
         {{"save.json", "two!"}}},
        {"exists", nullptr, [](LocalDataFolder& f, const std::string& p) { EXPECT_TRUE(f.Exists(p)); },
         {{"save.json", "two!"}}},
        // A delete or rename that came first would be undone by the write's own rename into place.
        {"delete", "an old save", [](LocalDataFolder& f, const std::string& p) { EXPECT_TRUE(f.Delete(p)); }, {}},
        {"rename", "an old save", [](LocalDataFolder& f, const std::string& p) { EXPECT_TRUE(f.Rename(p, p + ".bad")); },
         {{"save.json.bad", "two!"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestLog log;
        const std::string path = dir / "save.json";
        {
            BackgroundWriter writer;
            LocalDataFolder files(dir.Path(), &writer, &log);
            if (c.old) {
                ASSERT_TRUE(files.WriteAll(path, c.old));
            }
            writer.Finish();
            WriterGate gate(writer);
            std::string error;
            ASSERT_TRUE(files.WriteAll(path, "one", &error)) << error;
            // Runs on the writer's thread between the two writes' turns: the older one, replaced
            // by the newer before its turn came, is never put in place.
            std::string between;
            writer.Submit({"probe", [&] {
                               between = ReadBytes(path);
                               return std::string();
                           }, {}, {}});
            ASSERT_TRUE(files.WriteAll(path, "two!", &error)) << error;
            // Both are written beside the file, and neither is in place yet.
            EXPECT_EQ(Names(dir.Path()).size(), c.old ? 3u : 2u);
            EXPECT_EQ(ReadBytes(path), c.old ? c.old : "");

            gate.OpenSoon();
            c.act(files, path);
            writer.Finish();
            // Only the newer write was renamed in; the older one's temporary file is gone too.
            EXPECT_EQ(Contents(dir.Path()), c.after);
            EXPECT_EQ(between, c.old ? c.old : "");
        }
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST(DeferredDataFolder, ADeleteTakesTheNameAtOnceAndLeavesFoldersAndMissingFilesAlone) {
    TempDir dir;
    TestLog log;
    std::ofstream(dir / "save.json") << "a finished game";
    std::filesystem::create_directories(dir / "folder/inside");
    BackgroundWriter writer;
    LocalDataFolder files(dir.Path(), &writer, &log);
    {
        WriterGate gate(writer);  // the file itself is removed only once the writer is let go
        EXPECT_TRUE(files.Delete(dir / "save.json"));
        EXPECT_FALSE(files.Exists(dir / "save.json"));
        EXPECT_EQ(files.ReadAll(dir / "save.json"), std::nullopt);
        EXPECT_FALSE(files.Delete(dir / "save.json"));
        EXPECT_FALSE(files.Delete(dir / "folder"));
        EXPECT_FALSE(files.Delete(dir / "missing"));

        // A write still pending is deleted as if it had finished, and a newer one comes back.
        const std::string next = dir / "next.json";
        ASSERT_TRUE(files.WriteAll(next, "saved, then deleted"));
        EXPECT_TRUE(files.Exists(next));
        EXPECT_TRUE(files.Delete(next));
        EXPECT_FALSE(files.Exists(next));
        EXPECT_FALSE(files.Delete(next));
        ASSERT_TRUE(files.WriteAll(next, "saved again"));
        EXPECT_TRUE(files.Exists(next));
        gate.OpenSoon();
        EXPECT_EQ(files.ReadAll(next), "saved again");
    }
    writer.Finish();
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder", "next.json"}));
    EXPECT_EQ(ReadBytes(dir / "next.json"), "saved again");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
    EXPECT_TRUE(log.Entries().empty());
}

// A log that notes which thread wrote each line.
class ThreadLog final : public Logger {
public:
    void Write(LogLevel level, std::string text) override {
        entries_.push_back({level, std::move(text), 0});
        threads_.push_back(std::this_thread::get_id());
    }
    const std::vector<LogEntry>& Entries() const override { return entries_; }
    const std::vector<std::thread::id>& Threads() const { return threads_; }

private:
    std::vector<LogEntry> entries_;
    std::vector<std::thread::id> threads_;
};

TEST(DeferredDataFolder, AFailureMetAfterTheWriteReturnedIsLoggedOnceOnTheMainThreadAtTheNextPump) {
    TempDir dir;
    ThreadLog log;
    const std::string path = dir / "save.json";
    // A folder in the file's place: the bytes are written beside it, and only the rename fails.
    std::filesystem::create_directories(path + "/inside");
    BackgroundWriter writer;
    LocalDataFolder files(dir.Path(), &writer, &log);
    std::string error;
    ASSERT_TRUE(files.WriteAll(path, "contents", &error)) << error;
    writer.WaitFor(path);
    EXPECT_TRUE(log.Entries().empty()) << "logged from the writer's thread";

    writer.PumpEvents();
    writer.PumpEvents();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].text.rfind("Data Save Error: cannot write \"" + path + "\": rename failed: ", 0), 0u)
        << log.Entries()[0].text;
    EXPECT_EQ(log.Threads()[0], std::this_thread::get_id());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"save.json"});  // no temporary file left
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

}  // namespace
