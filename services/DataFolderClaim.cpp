#include "services/DataFolderClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
std::string ErrnoText(int err) { return std::strerror(err); }

// The process number the holder wrote into the file, or "" when there is none to read.
std::string HolderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return text;
}
}  // namespace

DataFolderClaim::~DataFolderClaim() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock; the file stays for the next start
}

std::unique_ptr<DataFolderClaim> DataFolderClaim::Take(const std::string& dir, std::string* error, std::string* warning) {
    const std::string path = dir + "/" + kFileName;
    // Never through a link: the lock file is ours, and a link could make the pid write land elsewhere.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool writable = fd >= 0;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // a read-only folder
    if (fd < 0) {
        if (warning) *warning = "cannot open the lock file " + path + " (" + ErrnoText(errno) +
                                "); another copy of the game on this folder would not be noticed";
        return std::unique_ptr<DataFolderClaim>(new DataFolderClaim(-1));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const std::string holder = HolderOf(fd);
            if (error)
                *error = "another copy of Grainline is already running on the data folder " + dir +
                         (holder.empty() ? std::string() : " (process " + holder + ")") +
                         "; one data folder has one running game: close that copy first, or start this one "
                         "with --data-dir on another folder";
            ::close(fd);
            return nullptr;
        }
        // A file system without locks: play on, as with no lock file at all.
        if (warning) *warning = "cannot lock " + path + " (" + ErrnoText(err) + "); another copy of the game would not be noticed";
        ::close(fd);
        return std::unique_ptr<DataFolderClaim>(new DataFolderClaim(-1));
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
    }
    return std::unique_ptr<DataFolderClaim>(new DataFolderClaim(fd));
}
