#include "services/JsonlAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "services/BackgroundWriter.h"
#include "services/DateText.h"
#include "platform/Scene.h"
#include "platform/Json.h"
#include "services/LocalDataFolder.h"

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }


// `size` bytes from `offset`, or nothing when they cannot all be read.
std::optional<std::string> ReadAt(int fd, long long offset, long long size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Where the first line that starts after `offset` begins (`end` when none does before it); -1 when
// the file cannot be read.
long long NextLineStart(int fd, long long offset, long long end) {
    char buffer[4096];
    for (long long at = offset; at < end;) {
        const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(std::min<long long>(sizeof buffer, end - at)), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        if (const void* newline = std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
            return at + (static_cast<const char*>(newline) - buffer) + 1;
        at += n;
    }
    return end;
}

// Where the torn last line of a killed run begins (the file's size when it ends with a whole line).
long long EndOfWholeLines(int fd, long long size) {
    constexpr long long kStep = 4096;
    for (long long end = size; end > 0;) {
        const long long from = std::max(0LL, end - kStep);
        const auto bytes = ReadAt(fd, from, end - from);
        if (!bytes) return size;
        const auto newline = bytes->rfind('\n');
        if (newline != std::string::npos) return from + static_cast<long long>(newline) + 1;
        end = from;
    }
    return 0;
}

}  // namespace

JsonlAnalytics::JsonlAnalytics(std::string path, DateTimeService& clock, Logger& log, BackgroundWriter* writer,
                               long long maxFileBytes)
    : path_(std::move(path)), clock_(clock), log_(log), writer_(writer), maxFileBytes_(std::max(2LL, maxFileBytes)) {
    Open();
    if (fd_ >= 0 && size_ > trimAt_) StartTrim();  // a file grown large before the cap
}

void JsonlAnalytics::Open() {
    // Something other than a file in its place is set aside, as an unreadable saved game is, and a
    // fresh file started: a named pipe would block the open for ever, and a link would take the
    // game's events to wherever it points, outside the data folder.
    struct stat st {};
    const bool link = ::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    std::string kind = LocalDataFolder::NonRegularKind(path_);
    if (link) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(path_, ec);
        kind = "a link (to " + Quoted(ec ? std::string("?") : target.string()) + "), which events are never written through";
    }
    if (!kind.empty()) {
        std::string aside;
        std::string why;
        for (int n = 1; n <= 100000; ++n) {
            const std::string name = path_ + ".bad-" + std::to_string(n);
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) continue;
            if (LocalDataFolder::RenameNoReplace(path_, name, &why)) aside = name;
            break;
        }
        if (aside.empty()) {
            ReportOnce("it is " + kind + ", not a file, and could not be moved aside: " + why);
            return;
        }
        log_.Warning("Analytics: " + Quoted(path_) + " was " + kind + ", not a file; moved it to " + Quoted(aside) +
                     " and started a fresh file there");
    }
    // A link put in its place since is refused by the open itself.
    std::string error;
    fd_ = LocalDataFolder::OpenRegular(path_, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, &error);
    if (fd_ < 0) {
        ReportOnce(error.empty() ? std::string("cannot open it: ") + std::strerror(errno) : error);
        return;
    }
    if (::fstat(fd_, &st) == 0) size_ = st.st_size;
    // A run killed in the middle of a line left half of it: that half goes, so that the next event
    // starts a line of its own.
    if (const long long whole = EndOfWholeLines(fd_, size_); whole < size_ && ::ftruncate(fd_, static_cast<off_t>(whole)) == 0)
        size_ = whole;
    trimAt_ = maxFileBytes_;
}

JsonlAnalytics::~JsonlAnalytics() {
    if (writer_) {
        writer_->WaitFor(path_);
        writer_->Forget(path_);  // whoever would log its failure may be gone
    }
    if (fd_ >= 0) ::close(fd_);
}

void JsonlAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    // The oldest half goes in one move once twice the kept number has gathered.
    if (events_.size() + 1 >= 2 * kKeptEvents)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() - kKeptEvents + 1));
    events_.push_back({name, parameters});

    JsonValue params = JsonValue::MakeObject();
    for (const auto& p : parameters) {
        if (const auto* text = std::get_if<std::string>(&p.value)) params.Set(p.name, *text);
        else params.Set(p.name, std::get<double>(p.value));
    }
    JsonValue line = JsonValue::MakeObject();
    line.Set("event", name);
    line.Set("params", std::move(params));
    line.Set("time", FormatDateTime(clock_.Now()));
    const std::string text = WriteJson(line) + "\n";

    bool trim = false;
    {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return;
        if (trimming_) {
            waiting_ += text;  // the writer is cutting the file back; the line follows the kept ones
            return;
        }
        // One write per line: a crash loses at most the event being written, never half of an earlier one.
        if (!Append(text)) {
            ReportOnce(std::string("cannot write to it: ") + std::strerror(errno));
            return;
        }
        trim = size_ > trimAt_;
    }
    if (trim) StartTrim();
}

bool JsonlAnalytics::Append(const std::string& text) {
    if (!LocalDataFolder::WriteFully(fd_, text.data(), text.size())) return false;
    size_ += static_cast<long long>(text.size());
    return true;
}

void JsonlAnalytics::StartTrim() {
    {
        std::lock_guard lock(mutex_);
        trimming_ = true;
    }
    const auto report = [&log = log_, path = path_](const std::string& why) {
        log.Warning("Analytics: could not drop the oldest lines of " + Quoted(path) + ": " + why +
                    "; it is tried again once the file has grown further");
    };
    if (!writer_) {
        if (const std::string failed = Trim(); !failed.empty()) report(failed);
        return;
    }
    BackgroundWriter::Job job;
    job.key = path_;
    job.run = [this] { return Trim(); };
    job.failed = report;
    writer_->Submit(std::move(job));
}

JsonlAnalytics::Cut JsonlAnalytics::CutBack() const {
    Cut cut;
    const int in = LocalDataFolder::OpenRegular(path_, O_RDONLY | O_NOFOLLOW, &cut.failed);
    if (in < 0) return cut;
    const auto failed = [&](const std::string& what, int err) {
        cut.failed = what + ": " + std::strerror(err);
        ::close(in);
        return cut;
    };
    struct stat st {};
    if (::fstat(in, &st) != 0) return failed("cannot read it", errno);
    // The newest half of the cap, from the first line that starts in it: a line is kept whole or
    // not at all.
    const long long size = st.st_size;
    long long start = size - std::min<long long>(size, maxFileBytes_ / 2);
    if (start > 0) {
        const long long lineEnd = NextLineStart(in, start - 1, size);
        if (lineEnd < 0) return failed("cannot read it", errno);
        start = lineEnd;
    }
    // Copied beside it a piece at a time (a long session's memory stays flat), flushed and renamed
    // into place, as the saved game is.
    std::string temp;
    const int out = LocalDataFolder::OpenTemporary(path_, &temp, &cut.failed);
    if (out < 0) {
        ::close(in);
        return cut;
    }
    char buffer[65536];
    for (long long at = start; at < size;) {
        const ssize_t n = ::pread(in, buffer, static_cast<std::size_t>(std::min<long long>(sizeof buffer, size - at)), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !LocalDataFolder::WriteFully(out, buffer, static_cast<std::size_t>(n))) {
            const int err = n == 0 ? EIO : errno;
            ::close(out);
            ::unlink(temp.c_str());
            return failed("cannot copy its newest lines", err);
        }
        at += n;
    }
    ::close(in);
    cut.failed = LocalDataFolder::FinishTemporary(out, temp, path_);
    if (!cut.failed.empty()) return cut;
    cut.replaced = true;
    cut.fd = LocalDataFolder::OpenRegular(path_, O_RDWR | O_APPEND | O_NOFOLLOW, &cut.failed);
    cut.size = size - start;
    return cut;
}

std::string JsonlAnalytics::Trim() {
    // While `trimming_` is set, nothing but this writes the file; the lock is held only to hand the
    // new file over with the events that waited.
    std::string failed;
    for (int pass = 1;; ++pass) {
        Cut cut = CutBack();
        std::lock_guard lock(mutex_);
        if (cut.fd >= 0) {
            ::close(fd_);
            fd_ = cut.fd;
            size_ = cut.size;
            trimAt_ = maxFileBytes_;
        } else if (cut.replaced) {
            // The old file is gone and the new one cannot be opened: nothing more reaches the disk.
            ::close(fd_);
            fd_ = -1;
            cut.failed += "; events are kept in memory only";
        } else {
            // Tried again once the file has grown by another half of the cap.
            trimAt_ = size_ + maxFileBytes_ / 2;
        }
        failed = cut.failed;
        if (fd_ >= 0 && !waiting_.empty() && !Append(waiting_)) {
            if (!failed.empty()) failed += "; ";
            failed += "events that waited could not be written: " + std::string(std::strerror(errno));
        }
        waiting_.clear();
        // So many waited (a very slow disk) that the new file is past its cap already: once more.
        if (failed.empty() && fd_ >= 0 && size_ > trimAt_ && pass < 3) continue;
        trimming_ = false;
        return failed;
    }
}

// Later calls return before logging, so a disk that refuses every event does not flood the log.
void JsonlAnalytics::ReportOnce(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    log_.Warning("Analytics: " + what + " (\"" + path_ + "\"); events are kept in memory only");
}
