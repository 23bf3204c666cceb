// Lookups on the cell grid: nearest column and row to a world point, the first empty row above the sand.
#include <cmath>

#include "Scripts/PixelBoard.h"

int PixelBoard::findClosestColNumber(float mousePosX) const {
    float best = 1000.0f;
    int result = 0;
    for (int col = 0; col < numCols; ++col) {
        const float d = std::fabs(cellCoordinates[0][col].x - mousePosX);
        if (d < best) {
            result = col;
            best = d;
        }
    }
    return result;
}

int PixelBoard::findClosestRowNumber(float mousePosY) const {
    float best = 1000.0f;
    int result = 0;
    for (int r = 0; r < numRows; ++r) {
        const float d = std::fabs(cellCoordinates[r][0].y - mousePosY);
        if (d < best) {
            result = r;
            best = d;
        }
    }
    return result;
}

int PixelBoard::GetLowestEmptyRow() const {
    for (int r = numRows - 1; r >= 0; --r)
        for (int col = 0; col < numCols; ++col)
            if (cellStates[r][col] == CellState::Occupied) return r + 1 < numRows - 1 ? r + 1 : numRows - 1;
    return 0;
}

int PixelBoard::GetLowestEmptyRowInCol(int col) const {
    if (col < 0 || col >= numCols) return 0;
    for (int r = numRows - 1; r >= 0; --r)
        if (cellStates[r][col] == CellState::Occupied) return r + 1 < numRows - 1 ? r + 1 : numRows - 1;
    return 0;
}

bool PixelBoard::isLowestRowCompletelyFilled() const {
    for (int col = 0; col < numCols; ++col)
        if (cellStates[0][col] == CellState::Empty) return false;
    return true;
}
