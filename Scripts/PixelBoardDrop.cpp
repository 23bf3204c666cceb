// The drop: a released mask stamped as new grains, and the block's fall until it lands.
#include "Scripts/PixelBoard.h"

void PixelBoard::CreateTetromino(const std::vector<std::vector<int>>&, float, int) {}

Routine PixelBoard::ShapeFalling(GrainList) { co_return; }
