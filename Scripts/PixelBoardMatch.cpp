// Matching: the search for a one-colour band from wall to wall, its clearing, points and combos.
#include "Scripts/PixelBoard.h"

Routine PixelBoard::CheckForMatchingRows() { co_return; }

std::unique_ptr<PixelBoard::Grid<bool>> PixelBoard::IsConnectedEdgeToEdge() { return nullptr; }

bool PixelBoard::IterativeFloodFill(int, int, int, Grid<bool>&) { return false; }

void PixelBoard::FinishPlayingTutorial() {}
