// The sand rules written out the long way, as the yardstick for the board's faster versions: the
// region search that fills afresh from every left-wall grain with a new visited grid each time, and
// the settling pass that looks at every cell. The tests and the benchmarks compare against these;
// the game never uses them.
#pragma once

#include <memory>
#include <queue>
#include <utility>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"

namespace sandref {

using Board = PixelBoard;
using CellState = PixelBoard::CellState;
template <class T>
using Grid = PixelBoard::Grid<T>;

constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;

inline int ColorNumOf(SceneObject* grain) { return grain->GetComponent<Pixel>()->GetPixelColorNum(); }

// Fills `visited` with the 8-connected region of `target` around the start; true if it reaches the
// right wall. A queue of cells, checked when taken; the fill does not stop at the wall.
inline bool FloodFill(const Grid<CellState>& states, const Grid<SceneObject*>& grains, int startRow, int startCol,
                      int target, Grid<bool>& visited) {
    static constexpr int dRow[8] = {-1, 1, 0, 0, 1, 1, -1, -1};
    static constexpr int dCol[8] = {0, 0, -1, 1, 1, -1, 1, -1};
    std::queue<std::pair<int, int>> queue;
    queue.push({startRow, startCol});
    bool reached = false;
    while (!queue.empty()) {
        const auto [r, c] = queue.front();
        queue.pop();
        if (r < 0 || r >= kRows || c < 0 || c >= kCols || visited[r][c]) continue;
        if (states[r][c] != CellState::Occupied || ColorNumOf(grains[r][c]) != target) continue;
        visited[r][c] = true;
        if (c == kCols - 1) reached = true;
        for (int d = 0; d < 8; ++d) {
            const int nr = r + dRow[d];
            const int nc = c + dCol[d];
            if (nr >= 0 && nr < kRows && nc >= 0 && nc < kCols && !visited[nr][nc]) queue.push({nr, nc});
        }
    }
    return reached;
}

struct Match {
    std::unique_ptr<Grid<bool>> region;  // null: no region
    int startRow = -1;                   // the left-wall row it was filled from
};

// The lowest left-wall grain whose region reaches the right wall wins; every start gets a new grid.
inline Match FindRegion(const Grid<CellState>& states, const Grid<SceneObject*>& grains) {
    for (int r = 0; r < kRows; ++r) {
        if (states[r][0] != CellState::Occupied) continue;
        auto visited = std::make_unique<Grid<bool>>();
        for (auto& row : *visited) row.fill(false);
        if (FloodFill(states, grains, r, 0, ColorNumOf(grains[r][0]), *visited)) return {std::move(visited), r};
    }
    return {};
}

// One settling pass over every cell, bottom to top and left to right: down, then down-right, then
// down-left. Moves states and grain references only; true if anything moved.
inline bool SettlePass(Grid<CellState>& states, Grid<SceneObject*>& grains) {
    bool moved = false;
    for (int k = 0; k < kRows; ++k) {
        for (int j = 0; j < kCols; ++j) {
            if (k == 0 || states[k][j] != CellState::Occupied) continue;
            int tc = -1;
            if (states[k - 1][j] == CellState::Empty) {
                tc = j;
            } else if (j < kCols - 1 && states[k - 1][j + 1] == CellState::Empty && states[k][j + 1] == CellState::Empty) {
                tc = j + 1;
            } else if (j > 0 && states[k - 1][j - 1] == CellState::Empty && states[k][j - 1] == CellState::Empty) {
                tc = j - 1;
            }
            if (tc < 0) continue;
            states[k][j] = CellState::Empty;
            states[k - 1][tc] = CellState::Occupied;
            grains[k - 1][tc] = grains[k][j];
            moved = true;
        }
    }
    return moved;
}

}  // namespace sandref
