// The preference store kept in prefs.sqlite in the data folder: one row per key, int or string.
// Reads come from a copy in memory; every write goes to the database at once, so a killed process
// loses nothing, and Save() also pushes it through to the disk. With a background writer, that push
// (the fold of the write-ahead log into the file, with its flushes) runs on the writer's thread
// with a connection of its own, when Save() asks and whenever the log passes 64 pages, so that no
// write of the game waits on the disk.
#pragma once

#include <map>
#include <memory>
#include <string>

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

private:
    enum class Outcome { Ok, Unreadable, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::string reason;
    };

    SqlitePreferenceStore(std::string path, Logger& log);
    Attempt Attach();
    Attempt Load(bool* fresh);
    Attempt Configure(bool fresh);
    // Fills the memory copy from the file, opened read-only; false when nothing could be read.
    bool ReadOnlyCopy();
    void Detach(bool keepFileAsIs);
    void Write(sqlite3_stmt* statement, const std::string& key);
    void ReportFailure(const std::string& what, const std::string& message);
    // Hands the fold of the log into the file to the writer.
    void QueueCheckpoint();
    // On the writer's thread: folds what the log holds into the file; "" or what went wrong.
    std::string Checkpoint();
    static int LogGrew(void* store, sqlite3* db, const char* name, int pages);

    std::string path_;
    Logger& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    BackgroundWriter* writer_ = nullptr;
    sqlite3* checkpointDb_ = nullptr;  // the writer's own connection, used only on its thread
    int skippedRows_ = 0;
    bool inMemory_ = false;
    bool failing_ = false;  // the last write failed and was reported; quiet until one succeeds
};
