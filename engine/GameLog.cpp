#include "engine/GameLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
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
        std::fflush(file_);
    }
    if (echo_) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    entries_.push_back(LogEntry{level, std::move(text), frameSource_ ? frameSource_() : 0});
}

bool GameLog::Contains(const std::string& text) const {
    for (const auto& e : entries_)
        if (e.text == text) return true;
    return false;
}
