#include "services/JsonlAnalytics.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "services/DateText.h"
#include "platform/Scene.h"
#include "platform/Json.h"

JsonlAnalytics::JsonlAnalytics(std::string path, DateTimeService& clock, Logger& log)
    : path_(std::move(path)), clock_(clock), log_(log) {
    file_ = std::fopen(path_.c_str(), "ae");  // append, and not inherited by child processes
    if (!file_) ReportOnce(std::string("cannot open it: ") + std::strerror(errno));
}

JsonlAnalytics::~JsonlAnalytics() {
    if (file_) std::fclose(file_);
}

void JsonlAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    events_.push_back({name, parameters});
    if (!file_) return;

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

    // One flush per line: a crash loses at most the event being written, never half of an earlier one.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        ReportOnce(std::string("cannot write to it: ") + std::strerror(errno));
}

void JsonlAnalytics::ReportOnce(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    log_.Warning("Analytics: " + what + " (\"" + path_ + "\"); events are kept in memory only");
}
