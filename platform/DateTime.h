// The device's local date and time, and its one text form ("YYYY-MM-DD HH:MM:SS").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Local wall-clock time as seconds since 1970-01-01 00:00:00 of the same local calendar.
struct LocalDateTime {
    double seconds = 0.0;
};

class DateTimeService {
public:
    virtual ~DateTimeService() = default;
    virtual LocalDateTime Now() const = 0;
};

// "YYYY-MM-DD HH:MM:SS", to the whole second (fractions are dropped).
std::string FormatDateTime(LocalDateTime t);
// The reverse; nothing for text that is not exactly that form or not a real date.
std::optional<LocalDateTime> ParseDateTime(const std::string& text);
