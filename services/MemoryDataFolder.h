// A data folder held in memory only, gone with the object: the folder of a session that throws it
// away when it ends (a recording watched again), which then costs no disk work at each save.
// Paths are full paths under Path(), as on a real folder; nothing is written to the disk.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/DataFolder.h"

class MemoryDataFolder final : public DataFolder {
public:
    explicit MemoryDataFolder(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const override { return path_; }
    bool Exists(const std::string& path) const override { return files_.count(path) > 0; }
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const override {
        const auto it = files_.find(path);
        if (it != files_.end()) return it->second;
        if (error) *error = "cannot read \"" + path + "\": No such file or directory";
        return std::nullopt;
    }
    bool WriteAll(const std::string& path, const std::string& contents, std::string* = nullptr) override {
        files_[path] = contents;
        return true;
    }
    bool Delete(const std::string& path) override { return files_.erase(path) > 0; }
    // As on the disk's folder: never replaces a file that is there.
    bool Rename(const std::string& from, const std::string& to) override {
        const auto it = files_.find(from);
        if (it == files_.end() || files_.count(to) > 0) return false;
        std::string contents = std::move(it->second);
        files_.erase(it);
        files_[to] = std::move(contents);
        return true;
    }
    long long Size(const std::string& path) const override {
        const auto it = files_.find(path);
        return it == files_.end() ? -1 : static_cast<long long>(it->second.size());
    }

private:
    std::string path_;
    std::map<std::string, std::string> files_;
};
