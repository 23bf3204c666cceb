// The one text form of a local date and time. The seconds count a civil calendar with no zone,
// so every day has 86400 of them and the text and the number convert both ways without a zone database.
#include "services/DateText.h"

#include <chrono>
#include <cmath>

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr long long kSecondsPerDay = 86400;
// Four digits of year is all the text form can hold.
constexpr long long kFirstDay = sys_days{year{0} / 1 / 1}.time_since_epoch().count();
constexpr long long kLastDay = sys_days{year{9999} / 12 / 31}.time_since_epoch().count();

// Fills from the last digit back, padding with zeros: 7 at width 2 gives "07". The value must not
// be negative, the width must be at most 8, and digits beyond the width are lost.
void AppendDigits(std::string& out, long long value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::string FormatDateTime(LocalDateTime t) {
    // NaN becomes 0, since it would pass both range checks below. Floor, not truncation, keeps
    // times before 1970 in order: -0.5 belongs to second -1.
    double seconds = std::isnan(t.seconds) ? 0.0 : std::floor(t.seconds);
    const double first = static_cast<double>(kFirstDay * kSecondsPerDay);
    const double last = static_cast<double>((kLastDay + 1) * kSecondsPerDay - 1);
    // Clamped while still a double, because converting an infinite or huge value to an integer is
    // undefined.
    if (seconds < first) seconds = first;
    if (seconds > last) seconds = last;

    const auto total = static_cast<long long>(seconds);
    long long dayNumber = total / kSecondsPerDay;
    long long secondOfDay = total % kSecondsPerDay;
    // Integer division rounds towards zero, so -1 gives day 0 and second -1; the correction makes
    // it day -1, second 86399, which is 1969-12-31 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += kSecondsPerDay;
        --dayNumber;
    }
    const year_month_day date{sys_days{days{dayNumber}}};

    std::string out;
    out.reserve(19);
    AppendDigits(out, static_cast<int>(date.year()), 4);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    AppendDigits(out, static_cast<unsigned>(date.day()), 2);
    out += ' ';
    // Second 3725 of the day gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5: "01:02:05".
    AppendDigits(out, secondOfDay / 3600, 2);
    out += ':';
    AppendDigits(out, secondOfDay / 60 % 60, 2);
    out += ':';
    AppendDigits(out, secondOfDay % 60, 2);
    return out;
}

std::optional<LocalDateTime> ParseDateTime(const std::string& text) {
    static constexpr char kPattern[] = "dddd-dd-dd dd:dd:dd";
    // The array's size counts the closing null, so the text must be exactly 19 characters.
    if (text.size() != sizeof kPattern - 1) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Checks every position before `number` turns characters into digits, so signs and spaces
        // never reach it.
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t width) {
        int value = 0;
        for (std::size_t i = at; i < at + width; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    // `ok` knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 is not. A leap
    // second, written as 60, is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;

    const long long dayNumber = sys_days{date}.time_since_epoch().count();
    return LocalDateTime{static_cast<double>(dayNumber * kSecondsPerDay + hour * 3600 + minute * 60 + second)};
}
