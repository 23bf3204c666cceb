// The game's log: written to its file line by line, every entry, when a file is set; in memory the
// newest entries are kept (tests and tools read them), so that a long session's memory stays flat.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

class GameLog final : public Logger {
public:
    explicit GameLog(std::function<long long()> frameSource = {}) : frameSource_(std::move(frameSource)) {}
    ~GameLog() override;
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    // Opens `path` for this run; an existing log is kept beside it as log-prev.txt. Once the file
    // passes `maxFileBytes`, it becomes log-prev.txt in its turn and a fresh one goes on (its first
    // line says so), so that the two hold at most about twice that. A link in place of either is
    // replaced, never followed. False when the file cannot be opened. Errors are also written to
    // standard error; whenever the file is missing or a line cannot be written to it (a full disk),
    // warnings go there as well, so that no failure is silent.
    bool OpenFile(const std::string& path, std::string* error = nullptr, long long maxFileBytes = kMaxFileBytes);
    static constexpr long long kMaxFileBytes = 4 * 1024 * 1024;
    void Write(LogLevel level, std::string text) override;
    // The newest entries, oldest first: at least the last kKeptEntries written (all of them until
    // then), and fewer than twice that.
    const std::vector<LogEntry>& Entries() const override { return entries_; }
    static constexpr std::size_t kKeptEntries = 2000;
    // Also echo each entry to standard error (window mode, for a developer at a terminal).
    void SetEcho(bool echo) { echo_ = echo; }
    bool Contains(const std::string& text) const;
    void Clear() { entries_.clear(); }

private:
    // log.txt becomes log-prev.txt and a fresh log.txt is opened.
    void Rotate();
    // Opens a new, empty `path_` (never through a link); false with errno set.
    bool OpenFresh();
    std::string PreviousPath() const;

    std::function<long long()> frameSource_;
    std::vector<LogEntry> entries_;
    std::FILE* file_ = nullptr;
    std::string path_;
    long long maxFileBytes_ = kMaxFileBytes;
    long long fileBytes_ = 0;  // written to the file since it was opened
    bool fileFailed_ = false;  // the file was asked for and could not be opened or written
    bool echo_ = false;
};
