// The one text form of a local date and time ("YYYY-MM-DD HH:MM:SS"), shared by every clock of ours.
#pragma once

#include <optional>
#include <string>

#include "platform/DateTime.h"

// To the whole second (fractions are dropped).
std::string FormatDateTime(LocalDateTime t);
// The reverse; nothing for text that is not exactly that form or not a real date.
std::optional<LocalDateTime> ParseDateTime(const std::string& text);

// A clock that writes and reads that form; the system clock and the virtual one derive from it.
class TextFormClock : public DateTimeService {
public:
    std::string Format(LocalDateTime t) const override { return FormatDateTime(t); }
    std::optional<LocalDateTime> Parse(const std::string& text) const override { return ParseDateTime(text); }
};
