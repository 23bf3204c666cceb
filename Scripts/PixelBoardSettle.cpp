// Settling: passes that let every settled grain drop or slide one cell until nothing moves.
#include "Scripts/PixelBoard.h"

Routine PixelBoard::OrganizePixels() { co_return; }
