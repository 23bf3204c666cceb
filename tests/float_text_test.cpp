// The one float text against the standard library's shortest text, which every recorded run and
// saved log was written with: any difference here would show up as a changed log line or dump.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/FloatText.h"

namespace {

template <class T>
std::string Standard(T v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(FloatText, WritesWhatTheStandardShortestTextWrites) {
    // The cases where fixed and exponent forms are near a tie, whole numbers past the shortest
    // digits, the ends of the range and the game's own values.
    const std::vector<float> floats{
        0.2f, 1.4499997f, 4.19f, 0.1f, 0.05f, 3.84f, 0.36f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f,
        1e6f, 1e7f, 1e15f, 123456789.0f, 16777217.0f, 0.001f, 0.0001f, 0.00012f, 1e-5f, 1.1920929e-07f,
        -0.5f, -1e-4f, -123456.7f, FLT_MIN, FLT_MAX, FLT_TRUE_MIN, -FLT_MAX, 0.0f, -0.0f, 12345.0f, 120000.0f,
        1234567.0f, 0.012f, 1.5e10f, 3e38f};
    for (float f : floats) EXPECT_EQ(FloatText(f), Standard(f)) << Standard(f);
    const std::vector<double> doubles{
        0.2, 0.1 + 0.2, 1e21, 1e22, 1e23, 123456789012345680.0, 9007199254740993.0, 1e-300, 5e-324, DBL_MAX,
        -DBL_MIN, 1e100, 100.0, 1e5, 1e-5, 0.000123, 2.5, 4.2, -0.0, 12345678.9};
    for (double d : doubles) EXPECT_EQ(FloatText(d), Standard(d)) << Standard(d);

    // And a wide sample of bit patterns, every exponent many times over.
    std::mt19937_64 bits(20261224);
    for (int i = 0; i < 200000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
        if (std::isfinite(f)) {
            ASSERT_EQ(FloatText(f), Standard(f)) << Standard(f);
        }
        const double d = std::bit_cast<double>(static_cast<std::uint64_t>(bits()));
        if (std::isfinite(d)) {
            ASSERT_EQ(FloatText(d), Standard(d)) << Standard(d);
        }
    }
}

TEST(FloatText, NamesTheValuesThatAreNotNumbers) {
    EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(FloatText(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(FloatText(std::numeric_limits<double>::quiet_NaN()), "nan");
    std::string out = "x=";
    AppendFloatText(0.25f, out);
    EXPECT_EQ(out, "x=0.25");
}

}  // namespace
