/*
 * Appends each event as one JSON line to a local file. The constructor first clears the path of
 * anything that is not a regular file, then opens it for appending. LogEvent stores the event in
 * memory before it looks at the file, so a failed open costs only the written copy. File problems
 * go to the log through ReportOnce.
 */
#include "services/JsonlAnalytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "services/DateText.h"
#include "platform/Scene.h"
#include "platform/Json.h"
#include "services/LocalDataFolder.h"

JsonlAnalytics::JsonlAnalytics(std::string path, DateTimeService& clock, Logger& log)
    : path_(std::move(path)), clock_(clock), log_(log) {
    // Something other than a file in its place (a named pipe would block the open for ever) is set
    // aside, as an unreadable saved game is, and a fresh file started.
    if (const std::string kind = LocalDataFolder::NonRegularKind(path_); !kind.empty()) {
        std::string aside;
        std::string why;
        for (int n = 1; n <= 100000; ++n) {
            const std::string name = path_ + ".bad-" + std::to_string(n);
            std::error_code ec;
            // symlink_status looks at the link itself, so a dangling link also counts as a taken
            // name. With .bad-1 and .bad-2 present the name tried is .bad-3, and the loop stops
            // there whether or not the rename works.
            if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) continue;
            if (LocalDataFolder::RenameNoReplace(path_, name, &why)) aside = name;
            break;
        }
        if (aside.empty()) {
            ReportOnce("it is " + kind + ", not a file, and could not be moved aside: " + why);
            return;
        }
        log_.Warning("Analytics: \"" + path_ + "\" was " + kind + ", not a file; moved it to \"" + aside + "\"");
    }
    std::string error;
    const int fd = LocalDataFolder::OpenRegular(path_, O_WRONLY | O_APPEND | O_CREAT, &error);
    if (fd >= 0) {
        // The stream takes over the descriptor, and fclose in the destructor closes both. If
        // fdopen fails, the descriptor must be closed here.
        file_ = ::fdopen(fd, "a");
        if (!file_) ::close(fd);
    }
    if (!file_) ReportOnce(error.empty() ? std::string("cannot open it: ") + std::strerror(errno) : error);
}

JsonlAnalytics::~JsonlAnalytics() {
    if (file_) std::fclose(file_);
}

void JsonlAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    events_.push_back({name, parameters});
    if (!file_) return;

    JsonValue params = JsonValue::MakeObject();
    // A number is stored as a double, so 120 is written as 120.0. A repeated name keeps the later
    // value.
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

// Later calls return before logging, so a disk that refuses every event does not flood the log.
void JsonlAnalytics::ReportOnce(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    log_.Warning("Analytics: " + what + " (\"" + path_ + "\"); events are kept in memory only");
}
