// The app's private data folder on a POSIX file system.
#pragma once

#include <optional>
#include <string>

#include "platform/DataFolder.h"

class LocalDataFolder final : public DataFolder {
public:
    explicit LocalDataFolder(std::string path);

    // Creates `dir` and its parents and proves that it can be written (a probe file is created and
    // removed), so that a read-only or misconfigured folder is reported at start-up, not at the first save.
    static bool Prepare(const std::string& dir, std::string* error = nullptr);
    // Renames `from` to `to` unless `to` already exists; never replaces a file.
    static bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr);

    // Removes temporary files that a write of a process no longer running left behind (the process
    // was killed between creating and renaming them). Returns how many were removed.
    int RemoveLeftoverTemporaries();

    const std::string& Path() const override { return path_; }
    bool Exists(const std::string& path) const override;
    std::optional<std::string> ReadAll(const std::string& path) const override;
    bool WriteAll(const std::string& path, const std::string& contents, std::string* error = nullptr) override;
    // True when a file was removed; false when there was none or it could not be removed. Folders are not removed.
    bool Delete(const std::string& path) override;
    // Refuses to replace an existing `to`: setting a file aside must never destroy another one.
    bool Rename(const std::string& from, const std::string& to) override;
    long long Size(const std::string& path) const override;

private:
    std::string path_;
};
