#include "engine/GameLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

GameLog::~GameLog() {
    if (file_) std::fclose(file_);
}

bool GameLog::OpenFile(const std::string& path, std::string* error, long long maxFileBytes) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    maxFileBytes_ = maxFileBytes;
    fileBytes_ = 0;
    // The last run's log is kept (a link in its place is moved, not followed).
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) std::filesystem::rename(path, PreviousPath(), ec);
    fileFailed_ = false;
    if (!OpenFresh()) {
        fileFailed_ = true;
        if (error) *error = std::string("cannot write the log file ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string GameLog::PreviousPath() const { return (std::filesystem::path(path_).parent_path() / "log-prev.txt").string(); }

bool GameLog::OpenFresh() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    return true;
}

void GameLog::Rotate() {
    // A rename and an open: no flush to the disk, so a line that rotates the log costs its frame no
    // more than any other line.
    std::fclose(file_);
    file_ = nullptr;
    const bool kept = ::rename(path_.c_str(), PreviousPath().c_str()) == 0;
    const int renameError = errno;
    if (!OpenFresh()) {
        const int err = errno;
        std::fprintf(stderr, "Warning: the log file %s cannot be written (%s); warnings and errors follow here\n",
                     path_.c_str(), std::strerror(err));
        fileFailed_ = true;
        return;
    }
    const std::string first = kept ? "(the log goes on from log-prev.txt, which holds this run's earlier lines)\n"
                                   : std::string("(this run's earlier lines were dropped: log-prev.txt could not take them: ") +
                                         std::strerror(renameError) + ")\n";
    std::fputs(first.c_str(), file_);
    fileBytes_ = static_cast<long long>(first.size());
}

void GameLog::Write(LogLevel level, std::string text) {
    const char* prefix = level == LogLevel::Error ? "Error: " : level == LogLevel::Warning ? "Warning: " : "";
    if (file_) {
        std::fputs(prefix, file_);
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
        fileBytes_ += static_cast<long long>(std::strlen(prefix) + text.size() + 1);
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            const int err = errno;
            std::fprintf(stderr, "Warning: the log file %s cannot be written (%s); warnings and errors follow here\n",
                         path_.c_str(), std::strerror(err));
            std::fclose(file_);
            file_ = nullptr;
            fileFailed_ = true;
        } else if (fileBytes_ >= maxFileBytes_) {
            Rotate();
        }
    }
    // Errors always reach standard error too: a failed save must be seen even where the log is not read.
    if (echo_ || level == LogLevel::Error || (fileFailed_ && level == LogLevel::Warning))
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    // The oldest half goes in one move once twice the kept number has gathered: amortised, a line
    // costs one move more.
    if (entries_.size() + 1 >= 2 * kKeptEntries)
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kKeptEntries + 1));
    entries_.push_back(LogEntry{level, std::move(text), frameSource_ ? frameSource_() : 0});
}

bool GameLog::Contains(const std::string& text) const {
    for (const auto& e : entries_)
        if (e.text == text) return true;
    return false;
}
