#include "services/LocalDataFolder.h"

#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Scene.h"
#include "services/BackgroundWriter.h"

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string ErrnoText(int err) { return std::strerror(err); }

std::string ParentOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}


// The rename itself is only durable once the folder's entry list reaches the disk.
bool SyncFolder(const std::string& dir, int* err) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    // Some file systems cannot sync a folder at all; there is nothing more to be had from them.
    if (!ok && (errno == EINVAL || errno == ENOTSUP)) ok = true;
    *err = errno;
    ::close(fd);
    return ok;
}

const char* KindName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The durable end of a write: the bytes reach the disk, the file takes the path, and the folder's
// entry list reaches the disk too. "" when all went well; otherwise the temporary file is gone and
// whatever stood at `path` before is still there (unless only the folder's flush failed).
std::string FinishWrite(int fd, const std::string& temp, const std::string& path) {
    const auto fail = [&](const std::string& step, int code) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return "cannot write " + Quoted(path) + ": " + step + ": " + ErrnoText(code);
    };
    if (::fsync(fd) != 0) return fail("flush failed", errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("close failed", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename failed", errno);
    int err = 0;
    if (!SyncFolder(ParentOf(path), &err)) return "wrote " + Quoted(path) + " but could not sync its folder: " + ErrnoText(err);
    return {};
}

}  // namespace

bool LocalDataFolder::WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

LocalDataFolder::LocalDataFolder(std::string path, BackgroundWriter* writer, Logger* log)
    : path_(std::move(path)), writer_(writer), log_(log) {}

void LocalDataFolder::WaitFor(const std::string& path) const {
    if (writer_) writer_->WaitFor(path);
}

bool LocalDataFolder::Prepare(const std::string& dir, std::string* error, std::string* writeProblem) {
    if (dir.empty()) {
        SetError(error, "no data folder was given");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        SetError(error, "cannot create the data folder " + Quoted(dir) + ": " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        SetError(error, "the data folder " + Quoted(dir) + " is not a folder");
        return false;
    }
    const std::string probe = dir + "/.write-probe-" + std::to_string(::getpid());
    if (writeProblem) writeProblem->clear();
    const auto refused = [&](int err) {
        const std::string why = "the data folder " + Quoted(dir) + " cannot be written: " + ErrnoText(err);
        if (writeProblem) {
            *writeProblem = why;
            return true;
        }
        SetError(error, why);
        return false;
    };
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return refused(errno);
    const bool wrote = WriteFully(fd, "p", 1);
    const int writeErr = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) return refused(writeErr);
    return true;
}

bool LocalDataFolder::RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
#else
    // No renameat2 here (the browser's file system): a name that is taken is refused before the
    // rename. Only this one thread touches that file system, so nothing can take it in between.
    struct stat st {};
    int err = ::lstat(to.c_str(), &st) == 0 ? EEXIST : 0;
    if (err == 0) {
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        err = errno;
    }
#endif
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // The file system has no no-replace rename; a hard link refuses an existing name just the same.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return true;
            err = errno;
            ::unlink(to.c_str());  // only the new name goes; the file itself stays under `from`
        } else {
            err = errno;
        }
    }
    SetError(error, "cannot rename " + Quoted(from) + " to " + Quoted(to) + ": " + ErrnoText(err));
    return false;
}

bool LocalDataFolder::Exists(const std::string& path) const {
    // A pending write or delete answers for the path: the game over asks just after a save.
    if (writer_)
        if (const std::optional<bool> leaves = writer_->PendingLeavesFile(path)) return *leaves;
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

int LocalDataFolder::OpenRegular(const std::string& path, int flags, std::string* error) {
    // Without O_NONBLOCK opening a pipe waits for its other end; with it the open returns at once
    // and the check below turns the pipe away before anything reads from it.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        // A pipe opened for writing with nobody reading answers ENXIO; say what it is.
        struct stat st {};
        if ((flags & O_NOFOLLOW) && err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            SetError(error, Quoted(path) + " is a link, which is not followed");
        } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            SetError(error, Quoted(path) + " is " + KindName(st.st_mode) + ", not a file");
        } else {
            SetError(error, "cannot open " + Quoted(path) + ": " + ErrnoText(err));
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        SetError(error, "cannot open " + Quoted(path) + ": " + ErrnoText(err));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, Quoted(path) + " is " + KindName(st.st_mode) + ", not a file");
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::string LocalDataFolder::NonRegularKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A link to nowhere is there all the same, and opening it to write would create its target.
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a link to a missing file";
        return "";
    }
    return S_ISREG(st.st_mode) ? "" : KindName(st.st_mode);
}

std::optional<std::string> LocalDataFolder::ReadAll(const std::string& path, std::string* error) const {
    WaitFor(path);
    const int fd = OpenRegular(path, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetError(error, "cannot read " + Quoted(path) + ": " + ErrnoText(errno));
        ::close(fd);
        return std::nullopt;
    }
    std::string contents;
    contents.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read " + Quoted(path) + ": " + ErrnoText(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return contents;
}

int LocalDataFolder::RemoveLeftoverTemporaries() {
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
        const std::string name = entry.path().filename().string();
        const auto mark = name.rfind(".tmp-");
        if (mark == std::string::npos || !entry.is_regular_file(ec)) continue;
        // The writer's process id follows the mark; a file whose writer still runs is left alone.
        const std::string rest = name.substr(mark + 5);
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        long pid = 0;
        const auto [end, ec2] = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (ec2 != std::errc{} || end != rest.data() + dash) continue;
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        if (std::filesystem::remove(entry.path(), ec)) ++removed;
    }
    return removed;
}

std::string LocalDataFolder::TemporaryName(const std::string& path) {
    // A name of its own each time, so that two writers (or a stale file from a crash) never share
    // one; the process id in it tells a later start whether its maker is still running.
    static std::atomic<unsigned long> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

int LocalDataFolder::OpenTemporary(const std::string& path, std::string* temp, std::string* error) {
    int fd = -1;
    int err = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *temp = TemporaryName(path);
        fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        err = errno;
        if (fd < 0 && err != EEXIST) break;
    }
    if (fd < 0) SetError(error, "cannot write " + Quoted(path) + ": cannot create " + Quoted(*temp) + ": " + ErrnoText(err));
    return fd;
}

std::string LocalDataFolder::FinishTemporary(int fd, const std::string& temp, const std::string& path) {
    return FinishWrite(fd, temp, path);
}

bool LocalDataFolder::WriteAll(const std::string& path, const std::string& contents, std::string* error) {
    std::string temp;
    const int fd = OpenTemporary(path, &temp, error);
    if (fd < 0) return false;

    if (!WriteFully(fd, contents.data(), contents.size())) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, "cannot write " + Quoted(path) + ": write failed: " + ErrnoText(err));
        return false;
    }
    if (!writer_) {
        const std::string failed = FinishWrite(fd, temp, path);
        if (failed.empty()) return true;
        SetError(error, failed);
        return false;
    }
    BackgroundWriter::Job job;
    job.key = path;
    job.run = [fd, temp, path] { return FinishWrite(fd, temp, path); };
    job.drop = [fd, temp] {
        ::close(fd);
        ::unlink(temp.c_str());
    };
    if (log_) job.failed = [log = log_](const std::string& why) { log->Error("Data Save Error: " + why); };
    writer_->Submit(std::move(job));
    return true;
}

bool LocalDataFolder::Delete(const std::string& path) {
    if (!writer_) return ::unlink(path.c_str()) == 0;
    if (const std::optional<bool> leaves = writer_->PendingLeavesFile(path)) {
        if (!*leaves) return false;  // already on its way out
        // A write not yet in place: the delete follows it (or takes its place, if it has not
        // started), and whatever stands at the path once the write is done goes.
        // Nothing there once it is done: the write failed, and said so itself.
        SubmitRemoval(path, true);
        return true;
    }
    // Freeing a file's blocks takes the better part of a millisecond on a busy disk; the frame only
    // takes the name away (to a temporary one, which a later start removes if this run is killed
    // first) and the writer removes the file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    const std::string trash = TemporaryName(path);
    if (!RenameNoReplace(path, trash)) return ::unlink(path.c_str()) == 0;
    SubmitRemoval(trash, false);
    return true;
}

void LocalDataFolder::SubmitRemoval(const std::string& file, bool missingIsFine) {
    BackgroundWriter::Job job;
    job.key = file;
    job.leavesFile = false;
    job.run = [file, missingIsFine] {
        if (::unlink(file.c_str()) == 0 || (missingIsFine && errno == ENOENT)) return std::string();
        return "cannot remove " + Quoted(file) + ": " + ErrnoText(errno);
    };
    if (log_) job.failed = [log = log_](const std::string& why) { log->Warning("Data folder: " + why); };
    writer_->Submit(std::move(job));
}

bool LocalDataFolder::Rename(const std::string& from, const std::string& to) {
    WaitFor(from);
    WaitFor(to);
    return RenameNoReplace(from, to);
}

long long LocalDataFolder::Size(const std::string& path) const {
    WaitFor(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}
