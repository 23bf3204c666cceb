// The SQLite preference store against real files in a temporary data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/SceneObject.h"
#include "services/BackgroundWriter.h"
#include "tests/WriterGate.h"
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

// A connection of the test's own to a store's file.
class Connection {
public:
    explicit Connection(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Run(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
    // What the file holds for every reader now.
    std::map<std::string, PreferenceStore::Value> Rows() {
        std::map<std::string, PreferenceStore::Value> rows;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT key, kind, ival, sval FROM prefs", -1, &query, nullptr), SQLITE_OK);
        while (sqlite3_step(query) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            if (sqlite3_column_int(query, 1) == 0) rows[key] = sqlite3_column_int(query, 2);
            else rows[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 3)));
        }
        sqlite3_finalize(query);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// Holds a store's write lock from another thread, as the writer does while it restarts the log,
// until Release() or, at the latest, half a second: a store that waited for the lock instead of
// handing its write over would then make that write itself, and show it.
class LockHolder {
public:
    explicit LockHolder(const std::string& path, std::string thenRun = {}) {
        std::promise<void> held;
        std::future<void> isHeld = held.get_future();
        thread_ = std::thread([this, path, thenRun, held = std::move(held)]() mutable {
            Connection connection(path);
            connection.Run(("BEGIN IMMEDIATE; " + thenRun).c_str());
            held.set_value();
            release_.get_future().wait_for(std::chrono::milliseconds(500));
            connection.Run("COMMIT");
        });
        isHeld.wait();
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> release_;
    std::thread thread_;
};

// One call on the store: a value (int or text) for a key, or, with nothing, the key's removal.
struct Call {
    std::string key;
    std::optional<PreferenceStore::Value> value;
    void On(PreferenceStore& store) const {
        if (!value) store.DeleteKey(key);
        else if (const int* number = std::get_if<int>(&*value)) store.SetInt(key, *number);
        else store.SetString(key, std::get<std::string>(*value));
    }
    // The same on a plain map, as the file should hold it.
    void On(std::map<std::string, PreferenceStore::Value>& values) const {
        if (value) values[key] = *value;
        else values.erase(key);
    }
};

TEST_F(SqlitePrefsTest, AWriteThatFindsTheFileLockedIsHandedToTheWriterAndReachesTheFileInOrder) {
    struct Case {
        const char* name;
        std::vector<Call> before;  // with the file free
        std::vector<Call> locked;  // while another connection holds the file's write lock
        std::vector<Call> after;   // once it is free again, with the handed writes still waiting
    };
    const std::vector<Case> cases{
        {"the same key set twice", {{"Gems", 1}}, {{"Gems", 2}, {"Gems", 3}}, {}},
        {"a set, then its delete", {{"Gems", 1}}, {{"Gems", 5}, {"Gems", {}}}, {{"Theme", "dark"}}},
        {"a delete, then the key back as text", {{"Gems", 1}}, {{"Gems", {}}}, {{"Gems", "back"}}},
        {"another kind, after the lock", {}, {{"Mode", "text"}, {"Level", 2}}, {{"Mode", 7}, {"Level", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TestLog caseLog;
        BackgroundWriter writer;
        std::string error;
        auto store = SqlitePreferenceStore::Open(folder.Path(), caseLog, &error, &writer);
        ASSERT_TRUE(store) << error;
        Connection reader(store->FilePath());
        for (const Call& call : c.before) call.On(*store);
        writer.Finish();
        const auto atFirst = reader.Rows();
        EXPECT_EQ(atFirst, store->All());

        std::size_t handed = 0;
        {
            WriterGate gate(writer);
            {
                LockHolder holder(store->FilePath());
                // Each call returns with nothing written: the writer has them, and the store
                // answers with them meanwhile.
                for (const Call& call : c.locked) call.On(*store);
                handed = c.locked.size();
                EXPECT_EQ(store->HandedWrites(), handed);
                std::map<std::string, PreferenceStore::Value> sofar;
                for (const auto* calls : {&c.before, &c.locked})
                    for (const Call& call : *calls) call.On(sofar);
                EXPECT_EQ(store->All(), sofar);
            }
            // The file is free, yet these go behind the ones still waiting, never before them.
            for (const Call& call : c.after) call.On(*store);
            EXPECT_EQ(store->HandedWrites(), handed + c.after.size());
            EXPECT_EQ(reader.Rows(), atFirst);
        }
        writer.Finish();
        EXPECT_EQ(store->HandedWrites(), 0u);
        std::map<std::string, PreferenceStore::Value> expected;
        for (const auto* calls : {&c.before, &c.locked, &c.after})
            for (const Call& call : *calls) call.On(expected);
        EXPECT_EQ(reader.Rows(), expected);

        // With nothing waiting, a write goes to the file at once again, even with the writer held.
        {
            WriterGate gate(writer);
            store->SetInt("Direct", 9);
            EXPECT_EQ(store->HandedWrites(), 0u);
            EXPECT_EQ(reader.Rows(), store->All());
        }
        writer.Finish();
        EXPECT_TRUE(caseLog.Lines(LogLevel::Error).empty());
        EXPECT_TRUE(caseLog.Lines(LogLevel::Warning).empty());

        // Nothing handed over is lost at the end either.
        Call{"Last", "one"}.On(*store);
        {
            LockHolder holder(store->FilePath());
            Call{"Last", "two"}.On(*store);
            EXPECT_EQ(store->HandedWrites(), 1u);
        }
        store.reset();
        EXPECT_EQ(reader.Rows().at("Last"), PreferenceStore::Value("two"));
    }
}

// A quit while another copy of the game holds the file: the fold goes as far as it can without the
// lock and the quit does not wait for it (once it waited the lock's two seconds, then failed).
TEST_F(SqlitePrefsTest, ASaveWhileAnotherCopyHoldsTheWriteLockFoldsTheLogWithoutWaitingOrFailing) {
    BackgroundWriter writer;
    std::string error;
    auto store = SqlitePreferenceStore::Open(dir.Path(), log, &error, &writer);
    ASSERT_TRUE(store) << error;
    store->SetInt("Score", 42);
    writer.Finish();
    {
        Connection other(dir / "prefs.sqlite");
        other.Run("BEGIN IMMEDIATE");
        store->Save();
        writer.Finish();
        EXPECT_TRUE(log.Lines(LogLevel::Error).empty()) << log.Lines(LogLevel::Error).front();
        other.Run("COMMIT");
    }
    // Folded into the file all the same: a copy of the file alone, without its log, has the value.
    TempDir copy;
    std::filesystem::copy_file(dir / "prefs.sqlite", copy / "prefs.sqlite");
    TestLog quiet;
    auto copied = SqlitePreferenceStore::Open(copy.Path(), quiet);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetInt("Score"), 42);
    // And the game's next write, which now restarts the log itself, goes in as before.
    store->SetInt("Score", 43);
    writer.Finish();
    EXPECT_EQ(Open()->GetInt("Score"), 43);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(SqlitePrefsTest, AHandedWriteThatFailsIsLoggedOnceOnTheMainThread) {
    BackgroundWriter writer;
    std::string error;
    auto store = SqlitePreferenceStore::Open(dir.Path(), log, &error, &writer);
    ASSERT_TRUE(store) << error;
    {
        LockHolder holder(store->FilePath(), "DROP TABLE prefs");
        store->SetInt("Gems", 1);
        store->SetString("Theme", "dark");
        ASSERT_EQ(store->HandedWrites(), 2u);
    }
    // Both fail on the writer's thread; the line waits for the main thread's next pump.
    writer.Submit({"after them", [] { return std::string(); }, {}, {}});
    writer.WaitFor("after them");
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    writer.PumpEvents();
    // The game's own next write fails too, in the same run of failures: no second line.
    store->SetInt("Gems", 2);
    writer.Finish();
    const std::vector<std::string> expected{"Preferences: could not store \"Gems\" in \"" + store->FilePath() +
                                            "\": no such table: prefs"};
    EXPECT_EQ(log.Lines(LogLevel::Error), expected);
    EXPECT_EQ(store->GetInt("Gems"), 2);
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

// A fresh store whose first write (making its table) finds the file locked by another program: the
// run goes on in memory, and the warning gives the real reason, not the rollback's "not an error".
TEST_F(SqlitePrefsTest, AFreshStoreThatCannotMakeItsTableSaysWhy) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->InMemory());
    const auto warnings = log.Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("database is locked"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[0].find("not an error"), std::string::npos) << warnings[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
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
