// fmt gives the shortest digits that read back; the choice between fixed and exponent notation is
// ours, made the way std::to_chars makes it, so that texts written before this formatter existed
// (recorded runs, saved logs) are written the same today.
#include "platform/FloatText.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fmt/format.h>

namespace {

// The shortest digits of |value| with no leading or trailing zeros, and the power of ten of the
// position just left of the first digit: value = 0.DIGITS x 10^point.
struct ShortestDigits {
    std::string digits;
    int point = 0;
};

ShortestDigits Decompose(std::string_view text) {
    ShortestDigits out;
    int exponent = 0;
    if (const auto e = text.find('e'); e != std::string_view::npos) {
        exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
        text = text.substr(0, e);
    }
    const auto dot = text.find('.');
    const int integerDigits = static_cast<int>(dot == std::string_view::npos ? text.size() : dot);
    for (char c : text)
        if (c != '.') out.digits += c;
    std::size_t lead = 0;
    while (lead + 1 < out.digits.size() && out.digits[lead] == '0') ++lead;
    out.digits.erase(0, lead);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    out.point = integerDigits - static_cast<int>(lead) + exponent;
    return out;
}

template <class T>
void Append(T value, std::string& out) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        return;
    }
    if (value == 0) {
        out += std::signbit(value) ? "-0" : "0";
        return;
    }
    if (std::signbit(value)) out += '-';
    const T magnitude = std::fabs(value);
    const ShortestDigits d = Decompose(fmt::format("{}", magnitude));
    const int n = static_cast<int>(d.digits.size());

    // Exponent form: D[.DDD]e±XX, at least two exponent digits.
    const int exponent = d.point - 1;
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    // Fixed form: a whole number is written with all its digits (the exact value, not the shortest
    // digits padded with zeros), otherwise the shortest digits with a point.
    const int fixedLength = d.point >= n ? d.point : (d.point > 0 ? n + 1 : 2 - d.point + n);

    if (fixedLength <= scientificLength) {
        if (d.point >= n) out += fmt::format("{:.0f}", magnitude);
        else if (d.point > 0) out.append(d.digits, 0, d.point).append(".").append(d.digits, d.point);
        else out.append("0.").append(static_cast<std::size_t>(-d.point), '0').append(d.digits);
        return;
    }
    out += d.digits[0];
    if (n > 1) out.append(".").append(d.digits, 1);
    out += exponent < 0 ? "e-" : "e+";
    const std::string e = std::to_string(std::abs(exponent));
    if (e.size() < 2) out += '0';
    out += e;
}

}  // namespace

void AppendFloatText(float value, std::string& out) { Append(value, out); }
void AppendFloatText(double value, std::string& out) { Append(value, out); }

std::string FloatText(float value) {
    std::string out;
    Append(value, out);
    return out;
}

std::string FloatText(double value) {
    std::string out;
    Append(value, out);
    return out;
}
