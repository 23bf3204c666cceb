#include "Scripts/NumberFormat.h"

#include <cstdio>

namespace {
// English grouping: groups of three with a comma, and a point before the decimals.
constexpr char kGroupSeparator = ',';
constexpr char kDecimalPoint = '.';

// Rounded correctly from the double's exact value, as the platform's own number formatting does.
std::string Fixed(double value, int decimals) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = n > 0 && static_cast<std::size_t>(n) < sizeof text ? std::string(text, static_cast<std::size_t>(n)) : "0";
    for (char& ch : s)
        if (ch == '.') ch = kDecimalPoint;
    // A value that rounds to zero keeps no sign: -0.01 in "0.#" reads "0".
    if (s.front() == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}
}  // namespace

std::string FormatN0(long long value) {
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(v);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0 && i >= lead) out.push_back(kGroupSeparator);
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string FormatPlain(long long value) { return std::to_string(value); }

std::string FormatOneDecimal(double value) { return Fixed(value, 1); }

std::string FormatUpToDecimals(double value, int decimals) {
    std::string s = Fixed(value, decimals);
    if (s.find(kDecimalPoint) == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == kDecimalPoint) s.pop_back();
    return s;
}
