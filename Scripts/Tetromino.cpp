#include "Scripts/Tetromino.h"

namespace {
// A mask of `rows` x `cols` whose lower rows [0, split) fill columns [lo0, hi0] and whose upper
// rows fill [lo1, hi1]; every shape is one or two such bands.
Tetromino::Mask Bands(int rows, int cols, int split, int lo0, int hi0, int lo1, int hi1) {
    Tetromino::Mask m(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(cols), 0));
    for (int r = 0; r < rows; ++r) {
        const int lo = r < split ? lo0 : lo1;
        const int hi = r < split ? hi0 : hi1;
        for (int c = lo; c <= hi; ++c) m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 1;
    }
    return m;
}
}  // namespace

const Tetromino::Mask Tetromino::I = Bands(7, 33, 7, 0, 32, 0, 32);
const Tetromino::Mask Tetromino::O = Bands(16, 16, 16, 0, 15, 0, 15);
const Tetromino::Mask Tetromino::T = Bands(14, 25, 7, 0, 24, 8, 16);
const Tetromino::Mask Tetromino::Z = Bands(14, 24, 7, 0, 15, 8, 23);
const Tetromino::Mask Tetromino::Zflip = Bands(14, 24, 7, 8, 23, 0, 15);
const Tetromino::Mask Tetromino::Tflip = Bands(14, 25, 7, 8, 16, 0, 24);
const Tetromino::Mask Tetromino::L = Bands(14, 24, 7, 0, 23, 0, 6);
const Tetromino::Mask Tetromino::Lflip = Bands(14, 24, 7, 0, 23, 17, 23);

const Tetromino::Mask* Tetromino::ByShapeNumber(int shapeNum) {
    switch (shapeNum) {
        case 0: return &I;
        case 1: return &O;
        case 2: return &T;
        case 3: return &Z;
        case 4: return &Zflip;
        case 5: return &Tflip;
        case 6: return &L;
        case 7: return &Lflip;
        default: return nullptr;
    }
}
