// Where the three shape holders stand in the world, and the squares in which a touch picks one up:
// the scene draws the holders and their trays here, the input takes touches here, and the bot aims
// here.
#pragma once

#include "platform/Types.h"

namespace holders {

inline constexpr int kCount = 3;

// The holders' centres in world units, left to right.
inline constexpr Vector2 kCentres[kCount] = {{0.705f, -0.775f}, {2.105f, -0.775f}, {3.505f, -0.775f}};

// The square around each centre (0.425 each way) in which a touch starts a drag, in world units;
// every bound is exclusive.
struct Square {
    float minX, maxX, minY, maxY;
};
inline constexpr Square kTouchSquares[kCount] = {
    {0.28f, 1.13f, -1.2f, -0.35f},
    {1.68f, 2.53f, -1.2f, -0.35f},
    {3.08f, 3.93f, -1.2f, -0.35f},
};

}  // namespace holders
