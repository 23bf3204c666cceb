// The preference store kept in prefs.sqlite in the data folder: one row per key, int or string.
// Reads come from a copy in memory; every write goes to the database at once, so a killed process
// loses nothing, and Save() also pushes it through to the disk. With a background writer, that push
// (the fold of the write-ahead log into the file, with its flushes) runs on the writer's thread
// with a connection of its own, when Save() asks and whenever the log passes 64 pages, so that no
// write of the game waits on the disk. Nor does a write wait for the writer: one that finds the
// file locked (by the writer restarting the log, or by another copy of the game) is handed to the
// writer, which makes it on its own connection once the lock is free, followed there in order by
// every write made until none is left waiting. Such a write reaches the file a few milliseconds
// after its call instead of within it, so a process killed in between loses it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/CachedPreferenceStore.h"

class BackgroundWriter;
class Logger;
struct sqlite3;
struct sqlite3_stmt;

class SqlitePreferenceStore final : public CachedPreferenceStore {
public:
    // Opens (or creates) `dataDir`/prefs.sqlite. A file there that is not a readable store of ours
    // (damaged, another schema) is moved aside as prefs.sqlite.bad-N (never over an existing file),
    // with one warning in `log`, and a fresh store is started. A store that cannot be used at all (a
    // read-only file or folder, a full disk, a folder, pipe or link to nowhere in its place) is left
    // as it is, and the store lives in memory for this run, with one warning. Nothing, with `error`
    // naming the path, only when the data folder itself cannot be made. `log` must outlive the store.
    // `writer`, when given, must outlive the store.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& dataDir, Logger& log,
                                                       std::string* error = nullptr,
                                                       BackgroundWriter* writer = nullptr);
    // What `dataDir`/prefs.sqlite holds, read without changing anything: no folder or file is made,
    // nothing is set aside and the file is opened read-only. Nothing, with `error` saying why, when
    // the folder or the store is missing or the store is not a readable one of ours. `warning`
    // says what was left out (rows of unknown form, a write-ahead log that could not be read).
    static std::optional<std::map<std::string, Value>> ReadStored(const std::string& dataDir, std::string* error,
                                                                  std::string* warning = nullptr);
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void Save() override;

    const std::string& FilePath() const { return path_; }
    // True when the file could not be used and the values live in memory for this run only.
    bool InMemory() const { return inMemory_; }
    // How many writes are handed to the writer and not yet in the file.
    std::size_t HandedWrites() const;

private:
    enum class Outcome { Ok, Unreadable, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::string reason;
    };
    // One write, as the file takes it: a value of either kind, or the key's removal.
    struct Change {
        enum class Kind { Int, String, Delete } kind = Kind::Int;
        std::string key;
        int number = 0;
        std::string text;
    };

    SqlitePreferenceStore(std::string path, Logger& log);
    Attempt Attach();
    Attempt Load(bool* fresh);
    Attempt Configure(bool fresh);
    // Fills the memory copy from the file, opened read-only; false when nothing could be read.
    bool ReadOnlyCopy();
    void Detach(bool keepFileAsIs);
    void Write(const Change& change);
    // Runs `change` through the upsert or delete of `db`; SQLITE_DONE or the error.
    static int Apply(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* remove, const Change& change);
    // Appends `change` to the writes handed to the writer when some are already waiting there (or
    // always, with `evenIfNone`); false when it was not handed over.
    bool HandOver(const Change& change, bool evenIfNone);
    // On the writer's thread: makes the handed writes in order; "" or, when some failed, why.
    std::string WriteHanded();
    // On the main thread: logs the failures of handed writes that WriteHanded kept.
    void ReportHandedFailures();
    void ReportFailure(const std::string& what, const std::string& message);
    std::string FailureLine(const std::string& what, const std::string& message) const;
    // Hands the fold of the log into the file to the writer.
    void QueueCheckpoint();
    // On the writer's thread: folds what the log holds into the file; "" or what went wrong.
    std::string Checkpoint();
    // On the writer's thread: opens its connection once; "" or what went wrong.
    std::string OpenWriterConnection();
    static int LogGrew(void* store, sqlite3* db, const char* name, int pages);

    std::string path_;
    Logger& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    BackgroundWriter* writer_ = nullptr;
    std::string writesKey_;  // the writer's key for the handed writes (the fold's is path_)
    // The writer's own connection and its statements, used only on its thread.
    sqlite3* writerDb_ = nullptr;
    sqlite3_stmt* writerUpsert_ = nullptr;
    sqlite3_stmt* writerDelete_ = nullptr;
    int skippedRows_ = 0;
    bool inMemory_ = false;

    // Shared by the game's thread and the writer's.
    mutable std::mutex mutex_;
    // Handed to the writer, oldest first; the front stays until it is in the file, so that no later
    // write overtakes it.
    std::deque<Change> handed_;
    std::vector<std::string> handedFailures_;  // lines for the main thread to log
    bool failing_ = false;  // the last write failed and was reported; quiet until one succeeds
};
