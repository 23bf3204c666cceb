#include "services/SeededRandom.h"

SeededRandom::SeededRandom(std::uint64_t seed) : engine_(seed) {}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // 2^64 mod span: the draws below it would make the low results slightly more likely. Kept for
    // the last span asked for, since the game asks for the same one many times in a row (a shade
    // per grain) and a 64-bit division is dear.
    if (span != lastSpan_) {
        lastSpan_ = span;
        lastRejectBelow_ = (0 - span) % span;
    }
    const std::uint64_t rejectBelow = lastRejectBelow_;
    std::uint64_t draw = engine_();
    while (draw < rejectBelow) draw = engine_();
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float SeededRandom::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 lets both ends, 0 and 1, come up.
    const std::uint64_t bits = engine_() >> 40;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

Vector3 SeededRandom::InsideUnitSphere() {
    for (;;) {
        const float x = Value() * 2.0f - 1.0f;
        const float y = Value() * 2.0f - 1.0f;
        const float z = Value() * 2.0f - 1.0f;
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}
