// Settling: passes that let every settled grain drop or slide one cell until nothing moves.
#include "Scripts/PixelBoard.h"

namespace {
constexpr int kGameOverFirstRow = 87;  // the top sixteen rows

using Row = std::array<PixelBoard::CellState, PixelBoard::numCols>;
constexpr auto kEmpty = PixelBoard::CellState::Empty;
constexpr auto kOccupied = PixelBoard::CellState::Occupied;

// Whether any grain of `row` could move as the row stands, by the three rules at once, over the
// whole row in wide compares. The pass moves the row's grains one by one, and each move changes what
// the next one sees; but while none has moved the row stands as it is here, so a row with no
// candidate moves nothing at all.
bool AnyMayMove(const Row& row, const Row& below) {
    constexpr int last = PixelBoard::numCols - 1;
    auto e = [](PixelBoard::CellState s) { return static_cast<int>(s == kEmpty); };
    int n = (row[0] == kOccupied) & (e(below[0]) | (e(below[1]) & e(row[1])));
    n += (row[last] == kOccupied) & (e(below[last]) | (e(below[last - 1]) & e(row[last - 1])));
    for (int j = 1; j < last; ++j)
        n += (row[j] == kOccupied) &
             (e(below[j]) | (e(below[j + 1]) & e(row[j + 1])) | (e(below[j - 1]) & e(row[j - 1])));
    return n != 0;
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
    // Rows are skipped whole where no grain can move, which leaves the pass exactly as a cell-by-cell
    // visit would; a board at rest then costs a look at one flag a row. A row stands as it was when
    // the pass began until its own turn: grains only ever move into the row below, which has had its
    // turn. Every rule needs an Empty cell in the row below; that row has one after its turn if it
    // had one before or a grain left it, which its count of Empty cells tells as it stands.
    for (int k = 1; k < numRows; ++k) {
        if (settleRowQuiet[k]) continue;  // nothing could move here, and neither row has changed
        auto& below = cellStates[k - 1];
        auto& row = cellStates[k];
        if (settleRowEmpty[k - 1] == 0 || settleRowOccupied[k] == 0 || !AnyMayMove(row, below)) {
            settleRowQuiet[k] = true;
            continue;
        }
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
