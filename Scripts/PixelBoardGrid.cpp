// The cell grid: the operations that write it, and the lookups (nearest column and row to a world
// point, the first empty row above the sand).
#include <cmath>

#include "Scripts/Pixel.h"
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
    PixelOf(&grain).SetPixelColor(colorNum, inPalette ? pixelColors[static_cast<std::size_t>(colorNum)] : kWhite,
                                  inPalette ? ColorBlindColor(colorNum) : kWhite);
}

void PixelBoard::SetCellState(int row, int col, CellState state) {
    CellState& cell = cellStates[row][col];
    settleRowEmpty[row] += (state == CellState::Empty) - (cell == CellState::Empty);
    settleRowOccupied[row] += (state == CellState::Occupied) - (cell == CellState::Occupied);
    cell = state;
    // What the settling pass found in this row, and in the row above, which rests on it, is stale.
    settleRowQuiet[row] = false;
    if (row + 1 < numRows) settleRowQuiet[row + 1] = false;
}

void PixelBoard::PlaceGrain(int row, int col, SceneObject& grain, CellState state) {
    SetCellState(row, col, state);
    pixelsArr[row][col] = &grain;
    grainAnimations[row][col] = grain.GetComponent<Animation>();
    NoteColorNum(row, col, &grain, PixelOf(&grain).GetPixelColorNum());
    grain.SetWorldPosition(Vector3(cellCoordinates[row][col]));
}

SceneObject* PixelBoard::PlaceGrain(int row, int col, int colorNum, CellState state) {
    SceneObject* grain = NewGrain(row, col, colorNum);
    if (grain) PlaceGrain(row, col, *grain, state);
    return grain;
}

void PixelBoard::ClearCell(int row, int col, GrainExit exit) {
    const bool vanish = exit == GrainExit::Vanish && cellStates[row][col] != CellState::Empty;
    if (vanish) Vanish(grainAnimations[row][col]);
    SetCellState(row, col, CellState::Empty);
    pixelsArr[row][col] = nullptr;
    grainAnimations[row][col] = nullptr;
    // A remembered number never outlives the grain it was read from: that grain's memory may come
    // back as a new grain. Forgetting it also keeps the row on the region search's quick path.
    ForgetColorNum(row, col);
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
    SceneObject* grain = pixelsArr[fromRow][fromCol];
    // SetCellState twice, written out: the settling pass makes thousands of these moves a frame.
    cellStates[fromRow][fromCol] = CellState::Empty;
    cellStates[toRow][toCol] = CellState::Occupied;
    ++settleRowEmpty[fromRow];
    --settleRowOccupied[fromRow];
    --settleRowEmpty[toRow];
    ++settleRowOccupied[toRow];
    for (const int r : {fromRow, toRow}) {
        settleRowQuiet[r] = false;
        if (r + 1 < numRows) settleRowQuiet[r + 1] = false;
    }
    pixelsArr[toRow][toCol] = grain;
    grainAnimations[toRow][toCol] = grainAnimations[fromRow][fromCol];
    // Both cells now name the grain in `pixelsArr` and in the remembered numbers, so the rows still
    // compare equal for the region search's quick path.
    MoveColorNum(fromRow, fromCol, toRow, toCol);
    if (grain) DrawGrainOn(*grain, toRow, toCol, board);
}

void PixelBoard::LowerFallingGrain(SceneObject& grain, Pixel& p, const ChildFrame& board) {
    const int r = p.row;
    const int col = p.col;
    DrawGrainOn(grain, r - 1, col, board);
    p.row = r - 1;
    if (pixelsArr[r][col] == &grain) pixelsArr[r][col] = nullptr;
    pixelsArr[r - 1][col] = &grain;
}
