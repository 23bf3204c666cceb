#include "engine/GameLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

GameLog::~GameLog() {
    if (file_) std::fclose(file_);
}

bool GameLog::OpenFile(const std::string& path, std::string* error) {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        const auto prev = std::filesystem::path(path).parent_path() / "log-prev.txt";
        std::filesystem::rename(path, prev, ec);
    }
    path_ = path;
    fileFailed_ = false;
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) {
        fileFailed_ = true;
        if (error) *error = std::string("cannot write the log file ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void GameLog::Write(LogLevel level, std::string text) {
    const char* prefix = level == LogLevel::Error ? "Error: " : level == LogLevel::Warning ? "Warning: " : "";
    if (file_) {
        std::fputs(prefix, file_);
        std::fputs(text.c_str(), file_);
        std::fputc('\n', file_);
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            const int err = errno;
            std::fprintf(stderr, "Warning: the log file %s cannot be written (%s); warnings and errors follow here\n",
                         path_.c_str(), std::strerror(err));
            std::fclose(file_);
            file_ = nullptr;
            fileFailed_ = true;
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
