// The app's private data folder on a POSIX file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/DataFolder.h"

class BackgroundWriter;
class Logger;

class LocalDataFolder final : public DataFolder {
public:
    // Without a writer every write is whole and durable when WriteAll returns. With one, WriteAll
    // writes the bytes to the temporary file (so a full or read-only disk is still seen at once) and
    // hands the flush, the rename into place and the folder's flush to `writer`; a newer write of
    // the same path replaces one not renamed in yet. The folder always looks as if its writes had
    // finished: Exists and Delete answer from a path's pending write without waiting for it (a
    // delete follows the write), and whatever reads, sizes or renames the path waits for it. A
    // failure the writer meets is logged as an error in `log` at its next pump. Both must outlive
    // the folder.
    explicit LocalDataFolder(std::string path, BackgroundWriter* writer = nullptr, Logger* log = nullptr);

    // Creates `dir` and its parents and proves that it can be written (a probe file is created and
    // removed), so that a read-only or misconfigured folder is reported at start-up, not at the first
    // save. False with `error` when the folder cannot be made or is not a folder. A folder that is
    // there but refuses the probe (read-only, a full disk) is also false, unless `writeProblem` is
    // given: then it is true, with `writeProblem` saying why, and the game can still run and report
    // each failed save.
    static bool Prepare(const std::string& dir, std::string* error = nullptr, std::string* writeProblem = nullptr);
    // Writes all `size` bytes to `fd`, again after an interrupted write; false when the system refuses.
    static bool WriteFully(int fd, const char* data, std::size_t size);
    // Renames `from` to `to` unless `to` already exists; never replaces a file.
    static bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr);

    // Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...) only if it is a regular
    // file: a named pipe would block the open or the first read for ever, and a folder or a device
    // is never one of our files; with O_NOFOLLOW, a link is refused too. -1 with `error` set
    // otherwise. The descriptor blocks as usual.
    static int OpenRegular(const std::string& path, int flags, std::string* error = nullptr);
    // "a named pipe", "a folder", ... for what stands at `path` when it is there and is not a regular
    // file (links followed); "" for a regular file or nothing at all.
    static std::string NonRegularKind(const std::string& path);

    // A new temporary file beside `path`, open for writing, under a name that
    // RemoveLeftoverTemporaries knows; -1 with `error` set when none can be made.
    static int OpenTemporary(const std::string& path, std::string* temp, std::string* error = nullptr);
    // Makes the temporary file `temp` (open as `fd`, which this closes) durable and renames it over
    // `path`, then flushes the folder: the slow end of a write. "" or what went wrong (the
    // temporary file is then gone and `path` as it was).
    static std::string FinishTemporary(int fd, const std::string& temp, const std::string& path);

    // Removes temporary files that a write of a process no longer running left behind (the process
    // was killed between creating and renaming them). Returns how many were removed.
    int RemoveLeftoverTemporaries();

    const std::string& Path() const override { return path_; }
    bool Exists(const std::string& path) const override;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const override;
    bool WriteAll(const std::string& path, const std::string& contents, std::string* error = nullptr) override;
    // True when a file was removed; false when there was none or it could not be removed. Folders are
    // not removed. With a writer, the name is gone at once and the file itself soon after.
    bool Delete(const std::string& path) override;
    // Refuses to replace an existing `to`: setting a file aside must never destroy another one.
    bool Rename(const std::string& from, const std::string& to) override;
    long long Size(const std::string& path) const override;

private:
    static std::string TemporaryName(const std::string& path);
    // Hands the removal of `file` to the writer, as the job of that path; a file already gone is no
    // failure when `missingIsFine`.
    void SubmitRemoval(const std::string& file, bool missingIsFine);
    void WaitFor(const std::string& path) const;

    std::string path_;
    BackgroundWriter* writer_ = nullptr;
    Logger* log_ = nullptr;
};
