/*
 * Reads, writes, deletes and renames files at the paths it is given, which are used as they stand
 * and not joined to the folder's own path. Filesystem calls take an error code, so a missing file
 * or a refused operation comes back as a result and not as an exception. The methods that alter
 * files call Changed only once the change has gone through, so a failed attempt does not run the
 * callback. Prepare stands apart: it needs no object and can test a folder before one is built.
 */
#include "services/PortableDataFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

PortableDataFolder::PortableDataFolder(std::string path, std::function<void()> changed)
    : path_(std::move(path)), changed_(std::move(changed)) {}

bool PortableDataFolder::Prepare(const std::string& dir, std::string* error) {
    if (dir.empty()) {
        SetError(error, "no data folder was given");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        SetError(error, "cannot create the data folder " + Quoted(dir) + ": " + ec.message());
        return false;
    }
    // Something other than a folder may already stand at this path, so its kind is checked apart
    // from the creation.
    if (!fs::is_directory(dir, ec)) {
        SetError(error, "the data folder " + Quoted(dir) + " is not a folder");
        return false;
    }
    // One byte is really written and flushed, since only a write proves that writing works. The
    // inner block closes the stream before the probe is removed.
    const std::string probe = dir + "/.write-probe";
    bool wrote = false;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        wrote = static_cast<bool>(out << "p") && static_cast<bool>(out.flush());
    }
    fs::remove(probe, ec);
    if (!wrote) {
        SetError(error, "the data folder " + Quoted(dir) + " cannot be written");
        return false;
    }
    return true;
}

void PortableDataFolder::Changed() const {
    if (changed_) changed_();
}

bool PortableDataFolder::Exists(const std::string& path) const {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::string> PortableDataFolder::ReadAll(const std::string& path, std::string* error) const {
    std::error_code ec;
    // Checked before opening: a named pipe would hold the open until something wrote to it.
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        SetError(error, "cannot read " + Quoted(path) + ": it is not there");
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        SetError(error, Quoted(path) + " is " + (fs::is_fifo(status) ? "a named pipe" : fs::is_directory(status) ? "a folder" : "not a regular file") +
                            ", not a file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read " + Quoted(path));
        return std::nullopt;
    }
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        SetError(error, "cannot read " + Quoted(path));
        return std::nullopt;
    }
    return contents;
}

bool PortableDataFolder::WriteAll(const std::string& path, const std::string& contents, std::string* error) {
    const std::string temp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            SetError(error, "cannot write " + Quoted(path) + ": cannot create " + Quoted(temp));
            return false;
        }
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Flushed here so that a buffered write that fails shows up while the old file is still in
        // place.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            SetError(error, "cannot write " + Quoted(path) + ": write failed");
            return false;
        }
    }
    // The rename replaces a file already at the path, and the stream is closed by now, so the
    // complete new contents take over from the old.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        SetError(error, "cannot write " + Quoted(path) + ": rename failed: " + ec.message());
        return false;
    }
    Changed();
    return true;
}

bool PortableDataFolder::Delete(const std::string& path) {
    std::error_code ec;
    // Folders and missing paths are refused here; fs::remove alone would also take an empty
    // folder.
    if (!fs::is_regular_file(path, ec)) return false;
    const bool removed = fs::remove(path, ec) && !ec;
    if (removed) Changed();
    return removed;
}

bool PortableDataFolder::Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link at the target counts as taken; a
    // plain exists would follow it and find nothing.
    if (!fs::exists(from, ec) || fs::exists(fs::symlink_status(to, ec))) return false;
    fs::rename(from, to, ec);
    if (ec) return false;
    Changed();
    return true;
}

long long PortableDataFolder::Size(const std::string& path) const {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A failed lookup gives -1, which keeps it apart from an empty file's 0.
    return ec ? -1 : static_cast<long long>(size);
}
