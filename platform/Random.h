// Uniform random numbers from one seeded generator per engine instance.
#pragma once

#include "Types.h"

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
    // A float in [0, 1].
    virtual float Value() = 0;
    // A point inside or on the unit sphere.
    virtual Vector3 InsideUnitSphere() = 0;
};
