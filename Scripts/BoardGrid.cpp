#include "Scripts/BoardGrid.h"

#include "Scripts/Pixel.h"
#include "engine/SceneObject.h"

void BoardGrid::EmptyAll() {
    for (auto& row : states_) row.fill(CellState::Empty);
    rowEmpty_.fill(kCols);
    rowOccupied_.fill(0);
    rowQuiet_.fill(false);
}

void BoardGrid::SetState(int row, int col, CellState state) {
    CellState& cell = states_[row][col];
    rowEmpty_[row] += (state == CellState::Empty) - (cell == CellState::Empty);
    rowOccupied_[row] += (state == CellState::Occupied) - (cell == CellState::Occupied);
    cell = state;
    // What the settling pass found in this row, and in the row above, which rests on it, is stale.
    rowQuiet_[row] = false;
    if (row + 1 < kRows) rowQuiet_[row + 1] = false;
}

void BoardGrid::Place(int row, int col, SceneObject& grain, CellState state) {
    SetState(row, col, state);
    grains_[row][col] = &grain;
    animations_[row][col] = grain.GetComponent<Animation>();
    NoteColorNum(row, col, &grain, grain.GetComponent<Pixel>()->GetPixelColorNum());
}

Animation* BoardGrid::Clear(int row, int col) {
    Animation* const lying = states_[row][col] != CellState::Empty ? animations_[row][col] : nullptr;
    SetState(row, col, CellState::Empty);
    grains_[row][col] = nullptr;
    animations_[row][col] = nullptr;
    // A remembered number never outlives the grain it was read from: that grain's memory may come
    // back as a new grain. Forgetting it also keeps the row on the region search's quick path.
    colorNumGrain_[row][col] = nullptr;
    return lying;
}

SceneObject* BoardGrid::Move(int fromRow, int fromCol, int toRow, int toCol) {
    SceneObject* grain = grains_[fromRow][fromCol];
    // SetState twice, written out: the settling pass makes thousands of these moves a frame.
    states_[fromRow][fromCol] = CellState::Empty;
    states_[toRow][toCol] = CellState::Occupied;
    ++rowEmpty_[fromRow];
    --rowOccupied_[fromRow];
    --rowEmpty_[toRow];
    ++rowOccupied_[toRow];
    for (const int r : {fromRow, toRow}) {
        rowQuiet_[r] = false;
        if (r + 1 < kRows) rowQuiet_[r + 1] = false;
    }
    grains_[toRow][toCol] = grain;
    animations_[toRow][toCol] = animations_[fromRow][fromCol];
    // Both cells now name the grain, in the named grains and in the remembered ones, so the rows
    // still compare equal for the region search's quick path.
    colorNumGrain_[toRow][toCol] = colorNumGrain_[fromRow][fromCol];
    colorNumValue_[toRow][toCol] = colorNumValue_[fromRow][fromCol];
    return grain;
}

int BoardGrid::ColorNumAt(int row, int col) {
    SceneObject* grain = grains_[row][col];
    if (colorNumGrain_[row][col] != grain)
        NoteColorNum(row, col, grain, grain ? grain->GetComponent<Pixel>()->GetPixelColorNum() : kNoColour);
    return colorNumValue_[row][col];
}

void BoardGrid::NoteColorNum(int row, int col, SceneObject* grain, int colorNum) {
    colorNumGrain_[row][col] = grain;
    colorNumValue_[row][col] = colorNum;
    // A grain whose number looks like no label at all sends every later search the plain way.
    if (grain && colorNum == kNoColour) oddColour_ = true;
}

void BoardGrid::ForgetColorNums() {
    for (auto& row : colorNumGrain_) row.fill(nullptr);
}
