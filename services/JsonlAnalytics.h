// Analytics written to a local file, one JSON object a line:
//   {"event":"level_end","params":{"score":120.0,"mode":"classic"},"time":"2024-03-01 10:00:00"}
// The newest events are also kept in memory, so that tests and the headless mode can read what was
// sent; a long session keeps the same memory.
//
// The file is never written through a link, and it never grows past its cap: once it passes
// `maxFileBytes`, its oldest lines are dropped, whole, until the newest half of the cap is left.
// That rewrite (the newest lines copied to a temporary file, flushed and renamed into place) runs on
// the background writer when there is one; events logged meanwhile wait in memory and follow the
// kept lines into the new file, so no frame waits for it and no event is lost or split.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Analytics.h"

class BackgroundWriter;
class DateTimeService;
class Logger;

class JsonlAnalytics final : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> params;
    };

    static constexpr long long kMaxFileBytes = 2 * 1024 * 1024;
    static constexpr std::size_t kKeptEvents = 1000;

    // Appends to `path` (usually the data folder's analytics.jsonl). When the file cannot be opened
    // or written, `log` hears it once and the events are kept in memory only. `clock`, `log` and
    // `writer` (when given) must outlive this object; without a writer the file is cut back within
    // the call that passes its cap.
    JsonlAnalytics(std::string path, DateTimeService& clock, Logger& log, BackgroundWriter* writer = nullptr,
                   long long maxFileBytes = kMaxFileBytes);
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;

    // The newest events, oldest first: at least the last kKeptEvents logged (all of them until
    // then), and fewer than twice that.
    const std::vector<Event>& Events() const { return events_; }
    const std::string& FilePath() const { return path_; }

private:
    void Open();
    void ReportOnce(const std::string& what);
    // Writes `text` at the end of the file; false when the write failed. Holding `mutex_`.
    bool Append(const std::string& text);
    // Starts cutting the file back (on the writer, or here and now without one). Not holding `mutex_`.
    void StartTrim();
    // Rewrites the file with its newest whole lines and moves the waiting events in after them; ""
    // or what went wrong (the file is then as it was, with the waiting events appended).
    std::string Trim();
    // The file work of a trim, on its own: the new file and its size, or why there is none.
    struct Cut {
        int fd = -1;
        long long size = 0;
        bool replaced = false;  // the new file took the old one's place
        std::string failed;
    };
    Cut CutBack() const;

    std::string path_;
    DateTimeService& clock_;
    Logger& log_;
    BackgroundWriter* writer_ = nullptr;
    long long maxFileBytes_ = kMaxFileBytes;
    bool reported_ = false;
    std::vector<Event> events_;

    // Shared with the writer's thread while a trim runs.
    std::mutex mutex_;
    int fd_ = -1;
    long long size_ = 0;        // bytes in the file
    long long trimAt_ = 0;      // the size past which the file is cut back
    bool trimming_ = false;     // the writer owns the file: new lines wait in `waiting_`
    std::string waiting_;
};
