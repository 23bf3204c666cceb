// Settling: passes that let every settled grain drop or slide one cell until nothing moves.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "Scripts/PixelBoard.h"

namespace {
constexpr int kGameOverFirstRow = 87;  // the top sixteen rows

using Row = std::array<PixelBoard::CellState, PixelBoard::numCols>;
constexpr auto kEmpty = PixelBoard::CellState::Empty;
constexpr auto kOccupied = PixelBoard::CellState::Occupied;

// The grains of `row` that could move as the row and the one below stand, by the three rules at
// once, as bits (column j in bit j % 64 of word j / 64), worked out over the whole row in wide
// compares. The pass then visits only these: moving a grain only ever fills cells of the row below
// and empties cells of this row that the pass has already visited, and a grain's left neighbour
// empties only by falling into, or past, the cell below it. So a grain that is no candidate here
// cannot move at its turn either, and the pass moves exactly what a visit of every cell would.
// Eight quiet flags read as one word (a bool that is true is the byte 1).
constexpr std::uint64_t kEightQuiet = 0x0101010101010101ULL;
static_assert(sizeof(bool) == 1);

struct Candidates {
    std::array<std::uint64_t, 2> words{};
    bool Any() const { return (words[0] | words[1]) != 0; }
};

Candidates MayMove(const Row& row, const Row& below) {
    constexpr int last = PixelBoard::numCols - 1;
    constexpr int padded = (PixelBoard::numCols + 7) / 8 * 8;
    auto e = [](PixelBoard::CellState s) { return static_cast<std::uint8_t>(s == kEmpty); };
    std::array<std::uint8_t, padded> may{};
    may[0] = (row[0] == kOccupied) & (e(below[0]) | (e(below[1]) & e(row[1])));
    may[last] = (row[last] == kOccupied) & (e(below[last]) | (e(below[last - 1]) & e(row[last - 1])));
    for (int j = 1; j < last; ++j)
        may[static_cast<std::size_t>(j)] = (row[j] == kOccupied) &
                                           (e(below[j]) | (e(below[j + 1]) & e(row[j + 1])) | (e(below[j - 1]) & e(row[j - 1])));
    // Eight 0/1 bytes at a time into eight bits: the multiply sends byte i to bit 56 + i, with no
    // two partial products meeting, so no carries.
    Candidates c;
    for (int chunk = 0; chunk < padded / 8; ++chunk) {
        std::uint64_t bytes = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&bytes, may.data() + chunk * 8, sizeof bytes);
        } else {
            for (int i = 0; i < 8; ++i) bytes |= std::uint64_t{may[static_cast<std::size_t>(chunk * 8 + i)]} << (8 * i);
        }
        const std::uint64_t bits = (bytes * 0x0102040810204080ULL) >> 56;
        c.words[static_cast<std::size_t>(chunk / 8)] |= bits << (8 * (chunk % 8));
    }
    return c;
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
    std::optional<ChildFrame> board;  // taken at the first move: a resting board makes none
    // Rows are skipped whole where no grain can move, which leaves the pass exactly as a cell-by-cell
    // visit would; a board at rest then costs a look at one flag a row. A row stands as it was when
    // the pass began until its own turn: grains only ever move into the row below, which has had its
    // turn. Every rule needs an Empty cell in the row below; that row has one after its turn if it
    // had one before or a grain left it, which its count of Empty cells tells as it stands.
    for (int k = 1; k < numRows; ++k) {
        // Eight quiet rows at a time: a board at rest, or the still heap above a busy floor.
        for (std::uint64_t eight = 0; k + 8 <= numRows; k += 8) {
            std::memcpy(&eight, &grid.QuietRows()[static_cast<std::size_t>(k)], sizeof eight);
            if (eight != kEightQuiet) break;
        }
        if (k >= numRows) break;
        if (grid.QuietRows()[k]) continue;  // nothing could move here, and neither row has changed
        const auto& below = cellStates[k - 1];
        const auto& row = cellStates[k];
        const Candidates may = grid.EmptyInRow(k - 1) == 0 || grid.OccupiedInRow(k) == 0 ? Candidates{} : MayMove(row, below);
        if (!may.Any()) {
            grid.MarkRowQuiet(k);
            continue;
        }
        for (std::size_t w = 0; w < may.words.size(); ++w) {
            for (std::uint64_t bits = may.words[w]; bits != 0; bits &= bits - 1) {
                const int j = static_cast<int>(64 * w) + std::countr_zero(bits);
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
                if (!board) board.emplace(Object());
                MoveGrain(k, j, k - 1, target, *board);
                moved = true;
            }
        }
    }
    return moved;
}
