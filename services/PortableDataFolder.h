// The data folder on a file system reached only through the standard library: the browser's, where
// the folder is a copy in memory that is flushed to IndexedDB, and neither renameat2 nor hard links
// exist. Writes still go to a temporary file renamed into place; a rename that must not replace
// anything checks for the target first, which is safe because the one process that owns this
// file system runs everything on one thread. After every change `changed` is called, so the
// owner can flush the folder to its lasting store.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/DataFolder.h"

class PortableDataFolder final : public DataFolder {
public:
    PortableDataFolder(std::string path, std::function<void()> changed = {});

    // Creates `dir` and its parents; false with `error` naming the path when it is not a writable folder.
    static bool Prepare(const std::string& dir, std::string* error = nullptr);

    const std::string& Path() const override { return path_; }
    bool Exists(const std::string& path) const override;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const override;
    bool WriteAll(const std::string& path, const std::string& contents, std::string* error = nullptr) override;
    bool Delete(const std::string& path) override;
    // Refuses to replace an existing `to` (or to rename a file that is not there).
    bool Rename(const std::string& from, const std::string& to) override;
    long long Size(const std::string& path) const override;

private:
    void Changed() const;

    std::string path_;
    std::function<void()> changed_;
};
