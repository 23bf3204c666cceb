// Settling: passes that let every settled grain drop or slide one cell until nothing moves.
#include "Scripts/PixelBoard.h"

namespace {
constexpr int kGameOverFirstRow = 87;  // the top sixteen rows

// Whether a row has any Empty cell; a plain loop the compiler turns into wide compares.
bool HasEmpty(const std::array<PixelBoard::CellState, PixelBoard::numCols>& row) {
    bool any = false;
    for (const auto s : row) any |= s == PixelBoard::CellState::Empty;
    return any;
}
}  // namespace

Routine PixelBoard::OrganizePixels() {
    if (isOrganizing) co_return;  // the routine at work settles whatever was just added
    isOrganizing = true;
    bool correctionMade = true;
    int whileLoopCounter = 0;
    while (correctionMade) {
        ++whileLoopCounter;
        if (organizeIsPaused) {
            // Whoever paused us starts a fresh settling when they are done.
            isOrganizing = false;
            co_return;
        }
        correctionMade = false;
        // Paced by passes: two in the starting call, then three a frame. The pause flag is not looked
        // at again after this wait, so one more pass runs even if it was raised meanwhile.
        if (whileLoopCounter % 3 == 0) co_await WaitForSeconds{0.01f};
        correctionMade = SettlePass();
    }

    bool sandInTopRows = false;
    for (int r = kGameOverFirstRow; r < numRows; ++r) {
        for (int col = 0; col < numCols; ++col) {
            if (cellStates[r][col] != CellState::Occupied) continue;
            sandInTopRows = true;
            if (auto* anim = ComponentOn<Animation>(pixelsArr[r][col])) {
                anim->SetEnabled(true);
                anim->SetTrigger("GameOver");
            }
        }
    }
    if (sandInTopRows) gameOverFlag = true;

    StartRoutine(CheckForMatchingRows());
    isOrganizing = false;
    co_await WaitForFrame{};
}

bool PixelBoard::SettlePass() {
    bool moved = false;
    // Row 0 has nowhere to go. Every rule needs an Empty cell in the row below, and moves out of row k
    // only fill row k - 1, so a row whose row below is full when its turn comes cannot move at all:
    // skipping it leaves the pass exactly as a cell-by-cell visit would.
    for (int k = 1; k < numRows; ++k) {
        auto& below = cellStates[k - 1];
        if (!HasEmpty(below)) continue;
        auto& row = cellStates[k];
        for (int j = 0; j < numCols; ++j) {
            if (row[j] != CellState::Occupied) continue;
            int target;
            if (below[j] == CellState::Empty) {
                target = j;
            } else if (j < numCols - 1 && below[j + 1] == CellState::Empty && row[j + 1] == CellState::Empty) {
                target = j + 1;  // right before left: settling never draws lots
            } else if (j > 0 && below[j - 1] == CellState::Empty && row[j - 1] == CellState::Empty) {
                target = j - 1;
            } else {
                continue;
            }
            MoveGrain(k, j, k - 1, target);
            moved = true;
        }
    }
    return moved;
}
