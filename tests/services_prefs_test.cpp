// The SQLite preference store against real files in a temporary data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "services/BackgroundWriter.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"

namespace {

class SqlitePrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()) << "mkdtemp failed"; }

    std::unique_ptr<SqlitePreferenceStore> Open() {
        std::string error;
        auto store = SqlitePreferenceStore::Open(dir.Path(), log, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    TempDir dir;
    TestLog log;
};

TEST_F(SqlitePrefsTest, ValuesSurviveCloseAndReopen) {
    const std::string hostileKey = "Quote'; DROP TABLE prefs; --";
    const std::string withNul("x\0y", 3);
    {
        auto store = Open();
        ASSERT_TRUE(store);
        store->SetInt("Score", 120);
        store->SetInt("Min", INT_MIN);
        store->SetInt("Max", INT_MAX);
        store->SetString("Name", "Zo\xc3\xab \xe2\x9c\x93");
        store->SetString("Empty", "");
        store->SetString(hostileKey, withNul);
        store->SetInt("Gone", 1);
        store->DeleteKey("Gone");
        store->SetString("Switched", "text");
        store->SetInt("Switched", 7);
    }
    auto store = Open();
    ASSERT_TRUE(store);
    const std::map<std::string, PreferenceStore::Value> expected{
        {"Empty", std::string()},          {"Max", INT_MAX},   {"Min", INT_MIN},
        {"Name", "Zo\xc3\xab \xe2\x9c\x93"}, {hostileKey, withNul}, {"Score", 120},
        {"Switched", 7},
    };
    EXPECT_EQ(store->All(), expected);
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(SqlitePrefsTest, TypedReadsFallBackOnMissingOrOtherType) {
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetInt("i", 5);
    store->SetString("s", "five");
    struct Case {
        const char* key;
        bool has;
        int asInt;
        const char* asString;
    };
    for (const Case& c : {Case{"i", true, 5, "fb"}, Case{"s", true, -1, "five"}, Case{"missing", false, -1, "fb"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->HasKey(c.key), c.has);
        EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store->GetString(c.key, "fb"), c.asString);
    }
}

TEST_F(SqlitePrefsTest, WritesReachTheFileAtOnceAndSaveMakesThemDurable) {
    auto first = Open();
    ASSERT_TRUE(first);
    first->SetInt("Level", 3);
    first->SetString("Theme", "dark");

    // A second reader while the first is still open sees the writes: a killed process would lose nothing.
    auto second = Open();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetInt("Level"), 3);
    second.reset();

    // After Save the main file alone holds everything, without the write-ahead log beside it.
    first->Save();
    TempDir copy;
    std::filesystem::copy_file(dir / "prefs.sqlite", copy / "prefs.sqlite");
    std::string error;
    auto copied = SqlitePreferenceStore::Open(copy.Path(), log, &error);
    ASSERT_TRUE(copied) << error;
    EXPECT_EQ(copied->GetInt("Level"), 3);
    EXPECT_EQ(copied->GetString("Theme"), "dark");
}

TEST_F(SqlitePrefsTest, WithAWriterTheLogIsFoldedIntoTheFileOffTheGamesThreadAsItGrowsAndAtSave) {
    // What the main file alone holds, as a copy of it without the write-ahead log beside it.
    const auto mainFileAlone = [this] {
        TempDir copy;
        std::filesystem::copy_file(dir / "prefs.sqlite", copy / "prefs.sqlite");
        TestLog quiet;
        auto copied = SqlitePreferenceStore::Open(copy.Path(), quiet);
        return copied ? copied->All() : std::map<std::string, PreferenceStore::Value>{};
    };
    BackgroundWriter writer;
    std::string error;
    auto store = SqlitePreferenceStore::Open(dir.Path(), log, &error, &writer);
    ASSERT_TRUE(store) << error;

    // Past 64 pages of log without a Save: the writer folds it in by itself.
    int written = 0;
    while (std::filesystem::file_size(dir / "prefs.sqlite-wal") < 70 * 4096 && written < 5000)
        store->SetString("key" + std::to_string(written++), std::string(300, 'v'));
    writer.Finish();
    EXPECT_EQ(mainFileAlone().count("key0"), 1u) << written << " writes";

    // Save asks for the rest, and the writer's Finish is when it is all in the file.
    store->SetInt("Last", 1);
    store->Save();
    writer.Finish();
    EXPECT_EQ(mainFileAlone(), store->All());

    // A second reader sees every write at once still: they reach the database as they are made.
    store->SetInt("Later", 2);
    auto second = Open();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetInt("Later"), 2);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty());
}

// A real store file with enough rows to span many pages.
std::string MakeStoreBytes() {
    TempDir scratch;
    TestLog quiet;
    {
        auto store = SqlitePreferenceStore::Open(scratch.Path(), quiet);
        if (!store) return {};
        for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    return ReadBytes(scratch / "prefs.sqlite");
}

// A database file whose only content is what `sql` makes.
std::string DatabaseBytes(const std::string& sql) {
    TempDir scratch;
    const std::string path = scratch / "made.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return {};
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? ReadBytes(path) : std::string();
}

TEST_F(SqlitePrefsTest, UnreadableFileIsMovedAsideAndAFreshStoreUsed) {
    const std::string store = MakeStoreBytes();
    ASSERT_GT(store.size(), 8u * 4096u);
    std::string wrongSchema = store;
    // Same file, one column renamed in the stored table definition (same length, so still well formed).
    const auto column = wrongSchema.find(", sval TEXT)");
    ASSERT_NE(column, std::string::npos) << "the table definition was not found in the file";
    wrongSchema[column + 2] = 'z';

    struct Case {
        const char* name;
        std::string bytes;
        bool setAside;
        std::string log = {};  // a write-ahead log beside the file, which must go with it
    };
    const std::vector<Case> cases{
        {"garbage", std::string(5000, '\x5a'), true},
        {"text file", "{\"Score\": 10}\n", true},
        {"truncated", store.substr(0, store.size() / 2), true},
        {"header only", store.substr(0, 100), true},
        {"wrong schema", wrongSchema, true},
        // The right column names, and yet no write of ours would go in, or keep its key.
        {"integer key", DatabaseBytes("CREATE TABLE prefs(key INTEGER PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)"), true},
        {"value types swapped", DatabaseBytes("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival TEXT, sval INTEGER)"), true},
        {"no primary key", DatabaseBytes("CREATE TABLE prefs(key TEXT NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)"), true},
        {"a trigger refusing writes",
         DatabaseBytes("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT);"
                       "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END"),
         true},
        {"empty file", "", false},  // a crash right after creating it; nothing there to keep
        {"empty file beside a log", "", true, std::string(8192, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TestLog caseLog;
        const std::string path = folder / "prefs.sqlite";
        WriteBytes(path, c.bytes);
        if (!c.log.empty()) WriteBytes(path + "-wal", c.log);
        WriteBytes(path + ".bad-1", "an earlier bad store");

        std::string error;
        auto opened = SqlitePreferenceStore::Open(folder.Path(), caseLog, &error);
        ASSERT_TRUE(opened) << error;
        EXPECT_TRUE(opened->All().empty());
        EXPECT_EQ(ReadBytes(path + ".bad-1"), "an earlier bad store");

        const auto warnings = caseLog.Lines(LogLevel::Warning);
        if (c.setAside) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("\"" + path + "\""), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find("\"" + path + ".bad-2\""), std::string::npos) << warnings[0];
            EXPECT_EQ(ReadBytes(path + ".bad-2"), c.bytes);
            if (!c.log.empty()) {
                EXPECT_EQ(ReadBytes(path + ".bad-2-wal"), c.log);
            }
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_FALSE(std::filesystem::exists(path + ".bad-2"));
        }

        opened->SetInt("Fresh", 1);
        opened.reset();
        auto reopened = SqlitePreferenceStore::Open(folder.Path(), caseLog, &error);
        ASSERT_TRUE(reopened) << error;
        EXPECT_EQ(reopened->GetInt("Fresh"), 1);
        EXPECT_EQ(caseLog.Lines(LogLevel::Warning).size(), warnings.size());
    }
}

TEST_F(SqlitePrefsTest, AStoreThatCannotBeUsedIsLeftAloneAndTheRunKeepsItsValuesInMemory) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases{
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to nowhere", [](const std::string& p) { std::filesystem::create_symlink(p + "-target", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TestLog caseLog;
        const std::string path = folder / "prefs.sqlite";
        c.make(path);
        const auto before = std::filesystem::symlink_status(path).type();

        std::string error;
        auto store = SqlitePreferenceStore::Open(folder.Path(), caseLog, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->InMemory());
        store->SetInt("Gems", 40);
        store->Save();
        EXPECT_EQ(store->GetInt("Gems"), 40);
        const auto warnings = caseLog.Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("\"" + path + "\""), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("memory"), std::string::npos) << warnings[0];
        EXPECT_TRUE(caseLog.Lines(LogLevel::Error).empty());
        store.reset();
        // Nothing was moved, replaced or created in its place (nor where the link points).
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        EXPECT_FALSE(std::filesystem::exists(path + "-target"));
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path + ".bad-1"));
    }
}

TEST_F(SqlitePrefsTest, UnwritableFolderGivesAnErrorNamingThePath) {
    // A folder below a plain file cannot be made, even by root.
    WriteBytes(dir / "file", "x");
    const std::string target = dir / "file/sub";
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(target, log, &error), nullptr);
    EXPECT_NE(error.find(target), std::string::npos) << error;
}

}  // namespace
