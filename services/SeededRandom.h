// Random numbers from one 64-bit Mersenne Twister. Every step from raw draws to results is done
// here rather than by the standard distributions, whose algorithms differ between libraries: the
// same seed must give the same game on every build.
#pragma once

#include <cstdint>
#include <random>

#include "platform/Random.h"

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed);

    int Range(int minInclusive, int maxExclusive) override;
    float Value() override;
    Vector3 InsideUnitSphere() override;

private:
    std::mt19937_64 engine_;
    std::uint64_t lastSpan_ = 0;  // 0: none yet (a span is never 0)
    std::uint64_t lastRejectBelow_ = 0;
};
