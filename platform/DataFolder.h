// The app's private data folder. Paths are full paths (Path() + "/" + name).
#pragma once

#include <optional>
#include <string>

class DataFolder {
public:
    virtual ~DataFolder() = default;
    virtual const std::string& Path() const = 0;
    virtual bool Exists(const std::string& path) const = 0;
    // The whole file, or nothing (with `error` saying why) when it cannot be read. Only a regular
    // file is read: a named pipe or a device in its place is refused at once, never waited on.
    virtual std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const = 0;
    // Writes a temporary file beside `path`, flushes it and renames it into place, so a crash or a
    // full disk leaves the previous file whole. False (with `error` set) when anything failed.
    virtual bool WriteAll(const std::string& path, const std::string& contents, std::string* error = nullptr) = 0;
    virtual bool Delete(const std::string& path) = 0;
    // Renames a file (used to set an unreadable file aside); false when it failed.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual long long Size(const std::string& path) const = 0;  // -1 when missing
};
