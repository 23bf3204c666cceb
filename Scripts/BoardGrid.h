// The board's cells: the state of each, the grain it names, and what the settling and the region
// search remember about them. Only its three operations write a cell (Place, Clear, Move), so a
// cell's state, its grain, the grain's clip and the colour number remembered for it cannot
// disagree; everyone else reads. It draws nothing and knows no scene: the board draws its grains
// where the grid says and plays their clips.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

class SceneObject;
class Animation;

class BoardGrid {
public:
    static constexpr int kRows = 103;
    static constexpr int kCols = 85;

    // One byte a cell: the settling pass reads the whole grid several times a frame.
    enum class CellState : std::uint8_t { Empty = 0, Occupied = 1, Blocked = 2 };
    template <class T>
    using Cells = std::array<std::array<T, kCols>, kRows>;

    // A colour number no palette has: the region search's label of a cell outside any region. A
    // grain that claims it sends the search the plain way (MetOddColour).
    static constexpr int kNoColour = std::numeric_limits<int>::min();

    BoardGrid() { EmptyAll(); }

    // ---- Reading ----
    const Cells<CellState>& States() const { return states_; }
    // The grain each cell names. For an Occupied or Blocked cell, the grain that lies there; an
    // Empty cell's entry is never read (it may still name a grain that has moved on).
    const Cells<SceneObject*>& Grains() const { return grains_; }
    // The clip of the grain each cell names, kept beside it: a clear of thousands of cells reaches
    // each clip without a search through the grain's components.
    Animation* AnimationAt(int row, int col) const { return animations_[row][col]; }

    // ---- The three operations ----
    // Lays `grain` on the Empty cell (row, col) as settled sand, or as an obstacle (Blocked): the
    // cell takes the state and names the grain, and the grain's colour number is remembered.
    void Place(int row, int col, SceneObject& grain, CellState state = CellState::Occupied);
    // Empties cell (row, col): it names no grain and its remembered colour number goes. Returns the
    // clip of the grain that lay there (Occupied or Blocked), for the caller to play or keep, or
    // nullptr when the cell was Empty.
    Animation* Clear(int row, int col);
    // Moves the settled grain of (fromRow, fromCol) to the Empty cell (toRow, toCol), and returns
    // it. The cell left behind becomes Empty but keeps naming the grain, as nothing reads an Empty
    // cell's entry.
    SceneObject* Move(int fromRow, int fromCol, int toRow, int toCol);
    // Every cell Empty, as a new board starts.
    void EmptyAll();

    // ---- What the settling pass remembers ----
    // Each row's count of Empty and of Occupied cells.
    int EmptyInRow(int row) const { return rowEmpty_[row]; }
    int OccupiedInRow(int row) const { return rowOccupied_[row]; }
    // Whether a pass found nothing that could move in the row, and neither it nor the row below has
    // been written since (so nothing can move there still); one bool a row, for wide reads.
    const std::array<bool, kRows>& QuietRows() const { return rowQuiet_; }
    void MarkRowQuiet(int row) { rowQuiet_[row] = true; }

    // ---- What the region search remembers ----
    // The colour number of the grain on (row, col), read from the grain once and remembered with it:
    // a remembered number counts only while the cell still names that grain. kNoColour for a cell
    // that names none.
    int ColorNumAt(int row, int col);
    // The grains the remembered numbers were read from, and the numbers, row by row: a row whose
    // remembered grains equal its named grains has every number at hand.
    const Cells<SceneObject*>& RememberedGrains() const { return colorNumGrain_; }
    const Cells<int>& RememberedNumbers() const { return colorNumValue_; }
    // A grain claimed kNoColour: the labelled search cannot tell it from no grain at all.
    bool MetOddColour() const { return oddColour_; }
    // Drops every remembered number, so that the next search reads each from its grain.
    void ForgetColorNums();

private:
    void SetState(int row, int col, CellState state);
    void NoteColorNum(int row, int col, SceneObject* grain, int colorNum);

    Cells<CellState> states_{};
    Cells<SceneObject*> grains_{};
    Cells<Animation*> animations_{};
    Cells<SceneObject*> colorNumGrain_{};
    Cells<int> colorNumValue_{};
    bool oddColour_ = false;
    std::array<int, kRows> rowEmpty_{};
    std::array<int, kRows> rowOccupied_{};
    std::array<bool, kRows> rowQuiet_{};
};
