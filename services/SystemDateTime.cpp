#include "services/SystemDateTime.h"

#include <chrono>
#include <ctime>

LocalDateTime SystemDateTime::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto whole = floor<seconds>(now);
    const std::time_t stamp = system_clock::to_time_t(whole);
    std::tm local{};
    if (!::localtime_r(&stamp, &local)) {
        // No zone information at all: UTC is the only civil time left to report.
        return {duration<double>(now.time_since_epoch()).count()};
    }
    // The local calendar fields, counted as if that calendar had no zone.
    const auto date = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                      day{static_cast<unsigned>(local.tm_mday)};
    const double dayStart = static_cast<double>(sys_days{date}.time_since_epoch().count()) * 86400.0;
    const double fraction = duration<double>(now - whole).count();
    return {dayStart + local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction};
}
