// Analytics written to a local file, one JSON object a line:
//   {"event":"level_end","params":{"score":120.0,"mode":"classic"},"time":"2024-03-01 10:00:00"}
// Every event is also kept in memory, so that tests and the headless mode can read what was sent.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Analytics.h"

class DateTimeService;
class Logger;

class JsonlAnalytics final : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> params;
    };

    // Appends to `path` (usually the data folder's analytics.jsonl). When the file cannot be opened
    // or written, `log` hears it once and the events are kept in memory only. `clock` and `log` must
    // outlive this object.
    JsonlAnalytics(std::string path, DateTimeService& clock, Logger& log);
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) override;

    const std::vector<Event>& Events() const { return events_; }
    const std::string& FilePath() const { return path_; }

private:
    void ReportOnce(const std::string& what);

    std::string path_;
    DateTimeService& clock_;
    Logger& log_;
    std::FILE* file_ = nullptr;
    bool reported_ = false;
    std::vector<Event> events_;
};
