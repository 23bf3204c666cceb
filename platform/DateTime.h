// The device's local date and time, and its one text form ("YYYY-MM-DD HH:MM:SS").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Local wall-clock time as seconds since 1970-01-01 00:00:00 of the same local calendar.
struct LocalDateTime {
    double seconds = 0.0;
};

// The device's clock and its one text form. Texts written by Format are read back by Parse to the
// second, so a stamp kept in the preference store survives a restart.
class DateTimeService {
public:
    virtual ~DateTimeService() = default;
    virtual LocalDateTime Now() const = 0;
    // "YYYY-MM-DD HH:MM:SS", to the whole second (fractions are dropped).
    virtual std::string Format(LocalDateTime t) const = 0;
    // The reverse; nothing for text that is not exactly that form or not a real date.
    virtual std::optional<LocalDateTime> Parse(const std::string& text) const = 0;
};
