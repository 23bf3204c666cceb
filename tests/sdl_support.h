// Helpers for the drawing and sound tests and the render benchmark: sand laid straight into the
// grid of a real scene, as a loaded game would leave it.
#pragma once

#include <functional>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"

// Fills rows 0 .. rows-1 with settled grains whose colour number is colourOf(row, col). Returns the
// number of grains made.
inline int LaySand(PixelBoard& board, int rows, const std::function<int(int, int)>& colourOf) {
    int made = 0;
    for (int r = 0; r < rows && r < PixelBoard::numRows; ++r)
        for (int c = 0; c < PixelBoard::numCols; ++c) made += PixelBoardAccess::PlaceGrain(board, r, c, colourOf(r, c)) != nullptr;
    return made;
}
