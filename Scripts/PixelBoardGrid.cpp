// The cell grid: the board operations that write it (through BoardGrid) and draw what they write, and the lookups (nearest column and row to a world
// point, the first empty row above the sand).
#include <cmath>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"

// Turns world points into cells and keeps the settled grid and the drawn grains in step. A new
// grain is cloned and painted first and enters the grid only when placed, so a falling block stays
// outside the grid until it lands. Clearing empties the cell at once, while the grain's animation
// may still play.
int PixelBoard::findClosestColNumber(float mousePosX) const {
    float best = 1000.0f;
    int result = 0;
    for (int col = 0; col < numCols; ++col) {
        const float d = std::fabs(cellCoordinates[0][col].x - mousePosX);
        // Strict comparison: a point midway between two columns goes to the lower one, and one
        // 1000 units or more from them all gives column 0.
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

// Scans down from the top, so holes below the highest Occupied cell are ignored: with sand up to
// row 5 it returns 6. The result is capped at the top row, which may itself be occupied.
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
    // Anything but Empty counts as filled here, Blocked included, unlike the row lookups above.
    for (int col = 0; col < numCols; ++col)
        if (cellStates[0][col] == CellState::Empty) return false;
    return true;
}

SceneObject* PixelBoard::NewGrain(int row, int col, int colorNum) {
    if (!Required(pixel, "pixel")) return nullptr;
    SceneObject& grain = GetScene().Clone(*pixel, &Object(), Vector3{});
    PaintNewGrain(grain, row, col, colorNum);
    return &grain;
}

void PixelBoard::PaintNewGrain(SceneObject& grain, int row, int col, int colorNum) {
    grain.SetWorldPosition(Vector3(cellCoordinates[row][col]));
    grain.SetActive(true);  // the template itself stays hidden
    const bool inPalette = colorNum >= 0 && colorNum < static_cast<int>(pixelColors.size());
    // A number outside the palette is still stored on the grain; only its drawn colours fall back
    // to white.
    PixelOf(&grain).SetPixelColor(colorNum, inPalette ? pixelColors[static_cast<std::size_t>(colorNum)] : kWhite,
                                  inPalette ? ColorBlindColor(colorNum) : kWhite);
}

void PixelBoard::PlaceGrain(int row, int col, SceneObject& grain, CellState state) {
    grid.Place(row, col, grain, state);
    grain.SetWorldPosition(Vector3(cellCoordinates[row][col]));
}

SceneObject* PixelBoard::PlaceGrain(int row, int col, int colorNum, CellState state) {
    SceneObject* grain = NewGrain(row, col, colorNum);
    if (grain) PlaceGrain(row, col, *grain, state);
    return grain;
}

void PixelBoard::ClearCell(int row, int col, GrainExit exit) {
    Animation* const lying = grid.Clear(row, col);
    // With Keep the caller must fetch the animation before clearing, as the revive does to vanish
    // all grains in one batch.
    if (exit == GrainExit::Vanish) Vanish(lying);
}

void PixelBoard::Vanish(SceneObject& grain) { Vanish(grain.GetComponent<Animation>()); }

void PixelBoard::Vanish(Animation* animation) {
    if (!animation) return;
    // The grain's own clip removes it once it has vanished.
    animation->SetEnabled(true);
    animation->SetTrigger("Destroy");
}

void PixelBoard::Vanish(std::span<Animation* const> animations) { Animation::EnableAndTrigger(animations, "Destroy"); }

void PixelBoard::MoveGrain(int fromRow, int fromCol, int toRow, int toCol, const ChildFrame& board) {
    // Nothing is drawn when the grid hands back no grain.
    if (SceneObject* grain = grid.Move(fromRow, fromCol, toRow, toCol)) DrawGrainOn(*grain, toRow, toCol, board);
}

// Needs p.row of at least 1, which LowerBlock checks. The grid is not touched: a grain at row 10
// is drawn at 9, then its own row becomes 9.
void PixelBoard::LowerFallingGrain(SceneObject& grain, Pixel& p, const ChildFrame& board) {
    DrawGrainOn(grain, p.row - 1, p.col, board);
    --p.row;
}
