#include "services/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <set>
#include <utility>

#include "platform/Scene.h"
#include "services/BackgroundWriter.h"
#include "services/LocalDataFolder.h"

namespace {

constexpr int kKindInt = 0;
constexpr int kKindString = 1;
constexpr int kSchemaVersion = 1;
constexpr const char* kFileName = "prefs.sqlite";
// The log is folded into the file once it holds this many pages.
constexpr int kCheckpointPages = 64;
// How long the writer's own writes wait for another copy of the game to let go of the file.
constexpr int kWriterBusyMs = 2000;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, sval TEXT)";
// SQLite keeps a store's recent writes and locks beside it under these names; they belong to the file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, ival, sval) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ival = excluded.ival, sval = excluded.sval";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool IsUnreadableCode(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

bool NameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Statements that live for one query.
class Query {
public:
    Query(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Query() { sqlite3_finalize(statement_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool Prepared() const { return rc_ == SQLITE_OK; }
    int Code() const { return rc_; }
    // SQLITE_ROW or SQLITE_DONE, or the error.
    int Step() { return rc_ = sqlite3_step(statement_); }
    sqlite3_stmt* Get() const { return statement_; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : "";
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int rc_ = SQLITE_OK;
};

// The file's name as an SQLite URI, for opening it with query parameters (read-only, immutable).
std::string ReadOnlyUri(const std::string& path) {
    std::string uri = "file:";
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : path) {
        const auto b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 0xF];
        }
    }
    return uri;
}

// A log for a store that only reads: nothing it would say is kept.
class SilentLog final : public Logger {
public:
    void Write(LogLevel, std::string) override {}
    const std::vector<LogEntry>& Entries() const override { return entries_; }

private:
    std::vector<LogEntry> entries_;
};

// Moves the store and its companions to the first free `.bad-N` set of names.
bool SetAside(const std::string& path, std::string* aside, std::string* error) {
    for (int n = 1; n < 100000; ++n) {
        const std::string base = path + ".bad-" + std::to_string(n);
        bool taken = NameTaken(base);
        for (const char* suffix : kCompanions) taken = taken || NameTaken(base + suffix);
        if (taken) continue;

        if (!LocalDataFolder::RenameNoReplace(path, base, error)) return false;
        // A write-ahead log left beside a fresh file would be replayed into it, so it must go too.
        for (const char* suffix : kCompanions)
            if (NameTaken(path + suffix) && !LocalDataFolder::RenameNoReplace(path + suffix, base + suffix, error))
                return false;
        *aside = base;
        return true;
    }
    if (error) *error = "no free name to move " + Quoted(path) + " aside";
    return false;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& dataDir, Logger& log,
                                                                   std::string* error, BackgroundWriter* writer) {
    std::string why;
    // A folder that exists but refuses writes (read-only, full) still gets a store: the one in memory.
    std::string unwritable;  // found out again, and reported, by the open below
    if (!LocalDataFolder::Prepare(dataDir, &why, &unwritable)) {
        if (error) *error = "cannot open the preference store: " + why;
        return nullptr;
    }
    const std::string path = dataDir + "/" + kFileName;
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, log));
    store->writer_ = writer;
    store->writesKey_ = path + "#writes";

    // A pipe, a folder or a link to nowhere is left exactly as it is: opening it would block, fail,
    // or create a file wherever the link points.
    Attempt attempt;
    if (const std::string kind = LocalDataFolder::NonRegularKind(path); !kind.empty()) {
        attempt = {Outcome::Failed, "it is " + kind + ", not a file"};
    } else {
        attempt = store->Attach();
        if (attempt.outcome == Outcome::Unreadable) {
            std::string aside;
            if (!SetAside(path, &aside, &why)) {
                attempt = {Outcome::Failed, "it is not readable (" + attempt.reason + ") and could not be moved aside: " + why};
            } else {
                log.Warning("Preferences: " + Quoted(path) + " is not a readable store (" + attempt.reason +
                            "); moved it to " + Quoted(aside) + " and started a fresh one");
                attempt = store->Attach();
            }
        }
    }
    if (attempt.outcome != Outcome::Ok) {
        // The game still runs, with its settings for this run only; the file is not touched.
        const std::string reason = attempt.reason;
        store->inMemory_ = true;
        attempt = store->Attach();
        if (attempt.outcome != Outcome::Ok) {
            if (error) *error = "cannot open the preference store " + Quoted(path) + ": " + reason;
            return nullptr;
        }
        // A file that can still be read (a read-only disk) gives this run its values.
        const bool read = store->ReadOnlyCopy();
        log.Warning("Preferences: cannot use " + Quoted(path) + " (" + reason + "); " +
                    (read ? "its values were read, and " : "") +
                    "settings are kept in memory for this run only and the file is left as it is");
        return store;
    }
    if (store->skippedRows_ > 0)
        log.Warning("Preferences: ignored " + std::to_string(store->skippedRows_) + " rows of unknown form in " +
                    Quoted(path));
    return store;
}

std::optional<std::map<std::string, PreferenceStore::Value>> SqlitePreferenceStore::ReadStored(const std::string& dataDir,
                                                                                            std::string* error,
                                                                                            std::string* warning) {
    const auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    struct stat st {};
    if (::stat(dataDir.c_str(), &st) != 0) return fail("no data folder at " + Quoted(dataDir) + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("the data folder " + Quoted(dataDir) + " is not a folder");
    const std::string path = dataDir + "/" + kFileName;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return fail("no preference store at " + Quoted(path));
        return fail("cannot read " + Quoted(path) + ": " + std::strerror(errno));
    }
    if (const std::string kind = LocalDataFolder::NonRegularKind(path); !kind.empty())
        return fail(Quoted(path) + " is " + kind + ", not a preference store");

    SilentLog silent;
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, silent));
    // The newest writes may still be in the log beside the file (while the game runs, or after it
    // was killed): with the log and its index there, a read-only connection reads through them and
    // makes nothing. Without them the file holds everything, and is read as it is: a read-only
    // connection would leave an empty log and index behind.
    const bool logBeside = NameTaken(path + "-wal");
    const bool indexBeside = NameTaken(path + "-shm");
    std::vector<const char*> modes{"?mode=ro&immutable=1"};
    if (logBeside && indexBeside) modes.insert(modes.begin(), "?mode=ro");
    std::string skipped;
    for (const char* mode : modes) {
        store->Detach(true);  // a connection that only reads folds nothing into the file as it closes
        if (sqlite3_open_v2((ReadOnlyUri(path) + mode).c_str(), &store->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) != SQLITE_OK)
            continue;
        sqlite3_extended_result_codes(store->db_, 1);
        sqlite3_busy_timeout(store->db_, 2000);  // the game may be writing a moment
        bool fresh = false;
        store->cache_.clear();
        store->skippedRows_ = 0;
        const Attempt read = store->Load(&fresh);
        if (read.outcome == Outcome::Unreadable) {
            store->Detach(true);
            return fail(Quoted(path) + " is not a readable preference store (" + read.reason + ")");
        }
        if (read.outcome != Outcome::Ok) {
            skipped = read.reason;
            continue;
        }
        std::string left;
        if (logBeside && std::string_view(mode).find("immutable") != std::string_view::npos)
            left = "the newest writes, in " + Quoted(path + "-wal") + ", could not be read" +
                   (skipped.empty() ? "" : " (" + skipped + ")");
        if (store->skippedRows_ > 0)
            left += (left.empty() ? "" : "; ") + std::string("ignored ") + std::to_string(store->skippedRows_) +
                    " rows of unknown form";
        if (warning) *warning = left;
        store->Detach(true);
        return store->cache_;
    }
    const std::string why = skipped.empty() ? (store->db_ ? sqlite3_errmsg(store->db_) : "cannot open it") : skipped;
    store->Detach(true);
    return fail("cannot read " + Quoted(path) + ": " + why);
}

bool SqlitePreferenceStore::ReadOnlyCopy() {
    if (!LocalDataFolder::NonRegularKind(path_).empty()) return false;
    // Opened by URI, read-only, so that the file is never changed.
    const std::string uri = ReadOnlyUri(path_);
    // Read-only first, which still takes what the write-ahead log holds; where even that needs a
    // write (no lock file beside it on a read-only disk), the file alone, as immutable.
    sqlite3* file = nullptr;
    bool opened = false;
    for (const char* mode : {"?mode=ro", "?mode=ro&immutable=1"}) {
        if (sqlite3_open_v2((uri + mode).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            sqlite3_exec(file, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
            opened = true;
            break;
        }
        sqlite3_close_v2(file);
        file = nullptr;
    }
    if (!opened) return false;
    std::swap(db_, file);
    bool fresh = false;
    const Attempt read = Load(&fresh);
    std::swap(db_, file);
    sqlite3_close_v2(file);
    if (read.outcome != Outcome::Ok) cache_.clear();
    return read.outcome == Outcome::Ok && !cache_.empty();
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, Logger& log) : path_(std::move(path)), log_(log) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (writer_) {
        // The handed writes first: their commits may ask for a fold.
        writer_->WaitFor(writesKey_);
        writer_->WaitFor(path_);
        // Whoever would log them may be gone by now; the session reports everything before that.
        writer_->Forget(writesKey_);
        writer_->Forget(path_);
    }
    sqlite3_finalize(writerUpsert_);
    sqlite3_finalize(writerDelete_);
    sqlite3_close_v2(writerDb_);
    Detach(false);
}

SqlitePreferenceStore::Attempt SqlitePreferenceStore::Attach() {
    Detach(false);
    cache_.clear();
    skippedRows_ = 0;

    // An empty file has no header saying it uses a write-ahead log, so SQLite would open it without
    // one and then reset the log beside it when the mode is set: writes found there would be lost.
    struct stat file {}, wal {};
    if (!inMemory_ && ::stat(path_.c_str(), &file) == 0 && file.st_size == 0 && ::stat((path_ + "-wal").c_str(), &wal) == 0 &&
        wal.st_size > 0)
        return {Outcome::Unreadable, "an empty file beside a write-ahead log"};

    const int rc = sqlite3_open_v2(inMemory_ ? ":memory:" : path_.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Attempt failed{Outcome::Failed, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
        Detach(false);
        return failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);  // another copy of the game may hold the file for a moment
    if (sqlite3_db_readonly(db_, "main") == 1) {
        Detach(false);
        return {Outcome::Failed, "the file is read-only"};
    }

    bool fresh = false;
    Attempt attempt = Load(&fresh);
    if (attempt.outcome == Outcome::Ok) attempt = Configure(fresh);
    // Opened and ready: from here on, a write that finds the file locked goes to the writer
    // instead of waiting for the lock (the writer holds it through a flush to the disk when it
    // restarts the log; another copy of the game may hold it longer).
    if (attempt.outcome == Outcome::Ok && writer_ && !inMemory_) sqlite3_busy_timeout(db_, 0);
    if (attempt.outcome != Outcome::Ok) {
        // A file about to be set aside is left exactly as it was found.
        Detach(attempt.outcome == Outcome::Unreadable);
        cache_.clear();
    }
    return attempt;
}

// Reads only: decides whether the file is a store of ours before anything is written to it.
SqlitePreferenceStore::Attempt SqlitePreferenceStore::Load(bool* fresh) {
    const auto sqlError = [this](int rc) {
        return Attempt{IsUnreadableCode(rc) ? Outcome::Unreadable : Outcome::Failed, sqlite3_errmsg(db_)};
    };
    {
        Query check(db_, "PRAGMA quick_check");
        if (!check.Prepared()) return sqlError(check.Code());
        if (check.Step() != SQLITE_ROW) return sqlError(check.Code());
        const std::string verdict = check.Text(0);
        if (verdict != "ok") return {Outcome::Unreadable, "damaged: " + verdict};
    }

    // Everything the file defines, not only its tables: an extra index, trigger or view on a store
    // of ours could make each later write fail, and then no preference would ever be kept.
    std::set<std::string> objects;
    {
        Query list(db_, "SELECT type, name FROM sqlite_master");
        if (!list.Prepared()) return sqlError(list.Code());
        while (list.Step() == SQLITE_ROW) objects.insert(list.Text(0) + " " + list.Text(1));
        if (list.Code() != SQLITE_DONE) return sqlError(list.Code());
    }
    int version = 0;
    {
        Query pragma(db_, "PRAGMA user_version");
        if (!pragma.Prepared() || pragma.Step() != SQLITE_ROW) return sqlError(pragma.Code());
        version = sqlite3_column_int(pragma.Get(), 0);
    }
    if (version > kSchemaVersion)
        return {Outcome::Unreadable, "written by a newer version of the store (" + std::to_string(version) + ")"};
    if (objects.empty()) {
        *fresh = true;
        return {Outcome::Ok, {}};
    }
    if (objects != std::set<std::string>{"table prefs", "index sqlite_autoindex_prefs_1"}) {
        std::string names;
        for (const auto& o : objects) names += (names.empty() ? "" : ", ") + o;
        return {Outcome::Unreadable, "unexpected schema: " + names};
    }
    {
        // Names, declared types, NOT NULL and the primary key, column by column: a table with the
        // right names but other types or another key takes no write of ours.
        Query columns(db_, "PRAGMA table_info(prefs)");
        if (!columns.Prepared()) return sqlError(columns.Code());
        std::string found;
        while (columns.Step() == SQLITE_ROW) {
            if (!found.empty()) found.push_back(',');
            std::string type = columns.Text(2);
            for (char& ch : type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            found += columns.Text(1) + " " + type;
            if (sqlite3_column_int(columns.Get(), 3) != 0) found += " NOT NULL";
            if (const int pk = sqlite3_column_int(columns.Get(), 5); pk != 0) found += " KEY" + std::to_string(pk);
        }
        if (columns.Code() != SQLITE_DONE) return sqlError(columns.Code());
        if (found != "key TEXT NOT NULL KEY1,kind INTEGER NOT NULL,ival INTEGER,sval TEXT")
            return {Outcome::Unreadable, "unexpected columns: " + found};
    }

    Query rows(db_, "SELECT key, kind, ival, sval FROM prefs");
    if (!rows.Prepared()) return sqlError(rows.Code());
    while (rows.Step() == SQLITE_ROW) {
        sqlite3_stmt* row = rows.Get();
        const int kind = sqlite3_column_int(row, 1);
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            ++skippedRows_;
        } else if (kind == kKindInt && sqlite3_column_type(row, 2) == SQLITE_INTEGER &&
                   sqlite3_column_int64(row, 2) >= INT_MIN && sqlite3_column_int64(row, 2) <= INT_MAX) {
            cache_[rows.Text(0)] = static_cast<int>(sqlite3_column_int64(row, 2));
        } else if (kind == kKindString && sqlite3_column_type(row, 3) == SQLITE_TEXT) {
            cache_[rows.Text(0)] = rows.Text(3);
        } else {
            ++skippedRows_;
        }
    }
    if (rows.Code() != SQLITE_DONE) return sqlError(rows.Code());
    return {Outcome::Ok, {}};
}

SqlitePreferenceStore::Attempt SqlitePreferenceStore::Configure(bool fresh) {
    const auto run = [this](const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); };
    const auto failed = [this](int rc) {
        return Attempt{IsUnreadableCode(rc) ? Outcome::Unreadable : Outcome::Failed, sqlite3_errmsg(db_)};
    };
    // The log beside the file takes each write with no flush; a checkpoint (Save) makes it durable.
    if (int rc = run("PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return failed(rc);
    if (int rc = run("PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) return failed(rc);
    // The log is folded into the file every 64 pages and cut back to 256 KB after each fold, so it
    // never holds more of the disk than that, even through a long run without a Save. With a
    // writer, the fold runs on its thread (a fold flushes the disk); the log's growth asks for it.
    const std::string autoCheckpoint = "PRAGMA wal_autocheckpoint=" + std::to_string(writer_ ? 0 : kCheckpointPages);
    if (int rc = run(autoCheckpoint.c_str()); rc != SQLITE_OK) return failed(rc);
    if (writer_ && !inMemory_) sqlite3_wal_hook(db_, &SqlitePreferenceStore::LogGrew, this);
    if (int rc = run("PRAGMA journal_size_limit=262144"); rc != SQLITE_OK) return failed(rc);
    if (fresh) {
        const std::string create = std::string("BEGIN; ") + kCreateTable + "; PRAGMA user_version=" +
                                   std::to_string(kSchemaVersion) + "; COMMIT;";
        if (int rc = run(create.c_str()); rc != SQLITE_OK) {
            // The reason before the rollback, which would otherwise leave its own ("not an error").
            const Attempt failure = failed(rc);
            run("ROLLBACK");
            return failure;
        }
    }
    if (int rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr); rc != SQLITE_OK) return failed(rc);
    if (int rc = sqlite3_prepare_v2(db_, kDelete, -1, &delete_, nullptr); rc != SQLITE_OK) return failed(rc);
    return {Outcome::Ok, {}};
}

void SqlitePreferenceStore::Detach(bool keepFileAsIs) {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (!db_) return;
    // Closing normally copies the log into the file; a file being set aside must not be touched.
    if (keepFileAsIs) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePreferenceStore::SetInt(const std::string& key, int value) {
    cache_[key] = value;
    Write({Change::Kind::Int, key, value, {}});
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    cache_[key] = value;
    Write({Change::Kind::String, key, 0, value});
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    cache_.erase(key);
    Write({Change::Kind::Delete, key, 0, {}});
}

// The memory copy already holds the change, so the game goes on correctly for this run even when
// the disk refuses it; the log says that it did.
void SqlitePreferenceStore::Write(const Change& change) {
    // Behind writes still waiting on the writer, a write waits there too, so that none overtakes
    // an older one.
    if (writer_ && HandOver(change, false)) return;
    const int rc = Apply(db_, upsert_, delete_, change);
    if (writer_ && (rc & 0xFF) == SQLITE_BUSY) {
        // Nothing was written: the writer makes it once the lock is free.
        HandOver(change, true);
        return;
    }
    if (rc != SQLITE_DONE) {
        ReportFailure("could not store " + Quoted(change.key), sqlite3_errmsg(db_));
        return;
    }
    std::lock_guard lock(mutex_);
    failing_ = false;
}

int SqlitePreferenceStore::Apply(sqlite3* db, sqlite3_stmt* upsert, sqlite3_stmt* remove, const Change& change) {
    sqlite3_stmt* statement = change.kind == Change::Kind::Delete ? remove : upsert;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    sqlite3_bind_text64(statement, 1, change.key.data(), change.key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (change.kind == Change::Kind::Int) {
        sqlite3_bind_int(statement, 2, kKindInt);
        sqlite3_bind_int(statement, 3, change.number);
    } else if (change.kind == Change::Kind::String) {
        sqlite3_bind_int(statement, 2, kKindString);
        sqlite3_bind_text64(statement, 4, change.text.data(), change.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if ((rc & 0xFF) == SQLITE_FULL) {
        // The write-ahead log may be what fills the disk: folding it into the file and cutting it
        // back frees its space, and the write may fit then.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    return rc;
}

std::size_t SqlitePreferenceStore::HandedWrites() const {
    std::lock_guard lock(mutex_);
    return handed_.size();
}

bool SqlitePreferenceStore::HandOver(const Change& change, bool evenIfNone) {
    {
        std::lock_guard lock(mutex_);
        if (handed_.empty() && !evenIfNone) return false;
        handed_.push_back(change);
        // A job already there takes this one too; it keeps its place until it is in the file.
        if (handed_.size() > 1) return true;
    }
    BackgroundWriter::Job job;
    job.key = writesKey_;
    job.run = [this] { return WriteHanded(); };
    job.failed = [this](const std::string&) { ReportHandedFailures(); };
    writer_->Submit(std::move(job));
    return true;
}

std::string SqlitePreferenceStore::WriteHanded() {
    const std::string opened = OpenWriterConnection();
    std::string firstError;
    for (;;) {
        Change change;
        {
            std::lock_guard lock(mutex_);
            if (handed_.empty()) return firstError;
            change = handed_.front();
        }
        std::string error = opened;
        if (error.empty() && !writerUpsert_) {
            if (sqlite3_prepare_v2(writerDb_, kUpsert, -1, &writerUpsert_, nullptr) != SQLITE_OK ||
                sqlite3_prepare_v2(writerDb_, kDelete, -1, &writerDelete_, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(writerDb_);
                sqlite3_finalize(writerUpsert_);
                sqlite3_finalize(writerDelete_);
                writerUpsert_ = writerDelete_ = nullptr;
            }
        }
        // The connection waits for a lock here, as the game's did before it handed the write over.
        if (error.empty() && Apply(writerDb_, writerUpsert_, writerDelete_, change) != SQLITE_DONE)
            error = sqlite3_errmsg(writerDb_);

        std::lock_guard lock(mutex_);
        handed_.pop_front();
        // Writes end in the order they were made, here or on the game's thread, so that one line
        // a run of failures still holds across the two.
        if (error.empty()) {
            failing_ = false;
        } else if (!failing_) {
            failing_ = true;
            handedFailures_.push_back(FailureLine("could not store " + Quoted(change.key), error));
            if (firstError.empty()) firstError = error;
        }
    }
}

void SqlitePreferenceStore::ReportHandedFailures() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(handedFailures_);
    }
    for (const std::string& line : lines) log_.Error(line);
}

void SqlitePreferenceStore::Save() {
    if (inMemory_) return;
    if (writer_) {
        QueueCheckpoint();
        return;
    }
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    if (rc != SQLITE_OK) {
        ReportFailure("could not save", sqlite3_errmsg(db_));
        return;
    }
    std::lock_guard lock(mutex_);
    failing_ = false;
}

int SqlitePreferenceStore::LogGrew(void* store, sqlite3*, const char*, int pages) {
    if (pages >= kCheckpointPages) static_cast<SqlitePreferenceStore*>(store)->QueueCheckpoint();
    return SQLITE_OK;
}

void SqlitePreferenceStore::QueueCheckpoint() {
    BackgroundWriter::Job job;
    job.key = path_;  // one fold waiting is enough: a newer ask replaces it
    job.run = [this] { return Checkpoint(); };
    job.failed = [this](const std::string& message) { ReportFailure("could not save", message); };
    writer_->Submit(std::move(job));
}

std::string SqlitePreferenceStore::OpenWriterConnection() {
    if (writerDb_) return {};
    // Never creates the file: the game's connection made it, and a file gone since stays gone.
    const int rc = sqlite3_open_v2(path_.c_str(), &writerDb_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = writerDb_ ? sqlite3_errmsg(writerDb_) : sqlite3_errstr(rc);
        sqlite3_close_v2(writerDb_);
        writerDb_ = nullptr;
        return why;
    }
    sqlite3_extended_result_codes(writerDb_, 1);
    sqlite3_busy_timeout(writerDb_, kWriterBusyMs);
    // Its commits (the handed writes) grow the log as the game's do, and ask for a fold alike; the
    // hook also stands in for SQLite's own folding at 1000 pages.
    sqlite3_wal_hook(writerDb_, &SqlitePreferenceStore::LogGrew, this);
    // A first read opens the write-ahead log for this connection; until then it has none to fold.
    if (sqlite3_exec(writerDb_, "PRAGMA journal_size_limit=262144; SELECT count(*) FROM sqlite_master", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(writerDb_);
        sqlite3_close_v2(writerDb_);
        writerDb_ = nullptr;
        return why;
    }
    return {};
}

std::string SqlitePreferenceStore::Checkpoint() {
    if (std::string why = OpenWriterConnection(); !why.empty()) return why;
    // Passive: the fold never holds up the game's own writes, which go on into the log meanwhile;
    // a log that is wholly folded starts again from its beginning at the next write, and is cut back
    // to the size limit then.
    int logFrames = 0;
    int copied = 0;
    if (sqlite3_wal_checkpoint_v2(writerDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK)
        return sqlite3_errmsg(writerDb_);
    if (logFrames < 0) return "the file has no write-ahead log to fold";
    if (logFrames > 0 && copied == logFrames) {
        // A wholly folded log starts again from its beginning at the next write, and that write
        // flushes the log's new header to the disk: made here, with a write that changes nothing,
        // it is not one of the game's.
        // It is only that: while another copy of the game holds the file's write lock it is left
        // to the game's next write, rather than waiting for the lock (an app that quits would wait).
        const std::string touch = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        sqlite3_busy_timeout(writerDb_, 0);
        const int rc = sqlite3_exec(writerDb_, touch.c_str(), nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(writerDb_, kWriterBusyMs);
        if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_BUSY) return sqlite3_errmsg(writerDb_);
    }
    return {};
}

void SqlitePreferenceStore::ReportFailure(const std::string& what, const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        if (failing_) return;  // one line per run of failures, not one per write
        failing_ = true;
    }
    log_.Error(FailureLine(what, message));
}

std::string SqlitePreferenceStore::FailureLine(const std::string& what, const std::string& message) const {
    return "Preferences: " + what + " in " + Quoted(path_) + ": " + message;
}
