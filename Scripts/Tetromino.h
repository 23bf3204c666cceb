// The eight shape masks. Mask row 0 is the shape's bottom row on the board, mask column 0 its left.
#pragma once

#include <vector>

class Tetromino {
public:
    using Mask = std::vector<std::vector<int>>;

    static const Mask I;      // 0: flat bar 33 x 7
    static const Mask O;      // 1: square 16 x 16
    static const Mask T;      // 2: full base, centred stem above
    static const Mask Z;      // 3: lower block left, upper block shifted right
    static const Mask Zflip;  // 4: lower block right, upper block shifted left
    static const Mask Tflip;  // 5: centred stem below, full bar on top
    static const Mask L;      // 6: full base, upright at the left
    static const Mask Lflip;  // 7: full base, upright at the right

    // The mask of a shape number, or nullptr for a number outside 0 to 7 (an empty holder).
    static const Mask* ByShapeNumber(int shapeNum);
    static int Rows(const Mask& m) { return static_cast<int>(m.size()); }
    static int Cols(const Mask& m) { return m.empty() ? 0 : static_cast<int>(m[0].size()); }
};
