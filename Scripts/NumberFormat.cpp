#include "Scripts/NumberFormat.h"

namespace {
// English grouping: groups of three with a comma.
constexpr char kGroupSeparator = ',';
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
