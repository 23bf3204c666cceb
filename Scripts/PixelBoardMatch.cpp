// Matching: the search for a one-colour band from wall to wall, its clearing, points and combos.
#include <algorithm>
#include <cstring>
#include <limits>

#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/GameRules.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayStats.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "Scripts/WallAnim.h"
#include "platform/Preferences.h"

namespace {
constexpr int kCells = PixelBoard::numRows * PixelBoard::numCols;
constexpr int kLabelWidth = PixelBoard::numCols + 2;
constexpr int kNoLabel = BoardGrid::kNoColour;  // empty, Blocked, border, or already filled

// The eight neighbour directions, in the order the fill queues them.
constexpr int kRowOffsets[8] = {-1, 1, 0, 0, 1, 1, -1, -1};
constexpr int kColOffsets[8] = {0, 0, -1, 1, 1, -1, 1, -1};

void Show(SceneObject* o) {
    if (o) o->SetActive(true);
}
}  // namespace

Routine PixelBoard::CheckForMatchingRows() {
    if (gameOverFlag) {
        co_await WaitForFrame{};
        co_return;
    }

    auto region = IsConnectedEdgeToEdge();
    if (!region) {
        // A combo survives the first three empty checks after a landing; the fourth ends it and
        // counts itself as the first of a new series. Checks inside a chain never count.
        if (!turnComboFlag) {
            if (NoRowsMatchCounter > NoRowsMatchLimit) {
                comboCount = 0;
                NoRowsMatchCounter = 0;
            }
            ++NoRowsMatchCounter;
        }
        // Nothing more to clear: unless a block or a bomb is still on its way, the move is over.
        if (shapePixelsList->empty() && !isBombFalling && !isBombActive && !startBombFall) SaveAtRest();
        co_await WaitForFrame{};
        co_return;
    }

    NoRowsMatchCounter = 0;
    ++comboCount;
    playstats::NoteClear(Prefs(), comboCount);
    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlaySwooshSound(comboCount);
    VibratePopIfOn();

    const int scoreBefore = score;
    // Settling stops and a falling block hangs while the region vanishes.
    organizeIsPaused = true;
    fallingIsPaused = true;

    const int points = std::min(comboCount, rules::kMostPointsPerGrain);
    int highestRow = 0;
    // The colour of the last grain cleared, read once it is known rather than from every grain: a
    // big region holds thousands.
    SceneObject* lastGrain = nullptr;
    const Grid<bool>& cleared = *region;
    for (int col = 0; col < numCols; ++col) {
        for (int r = 0; r < numRows; ++r) {
            if (!cleared[r][col]) continue;
            if (pixelsArr[r][col]) lastGrain = pixelsArr[r][col];
            ClearCell(r, col, GrainExit::Vanish);
            AddScore(points);
            if (r > highestRow) highestRow = r;
        }
    }
    // One count-up for the whole clear.
    UpdateScoreOnUI();

    const auto* lastView = ComponentOn<SpriteView>(lastGrain);
    const Color lastColour = lastView ? lastView->GetColor() : kWhite;

    FinishPlayingTutorial();

    const float bottom = cellCoordinates[0][0].y;
    const float span = cellCoordinates[numRows - 1][0].y - bottom;
    const float ratio = span != 0.0f ? (cellCoordinates[highestRow][0].y - bottom) / span : 0.0f;
    if (auto* canvas = Required(InGameCanvas, "InGameCanvas")) canvas->StartScoreIncrementAnim(score - scoreBefore, ratio, lastColour, comboCount);

    if (comboCount > 1) {
        if (auto* shake = Required(mainCamera, "mainCamera")) shake->TriggerShake();
        const bool bombCombo = comboCount == 8 || (comboCount >= 11 && comboCount % 5 == 0);
        if (bombCombo && isLowestRowCompletelyFilled()) startBombFall = true;
    }

    co_await WaitForSeconds{1.0f};

    // A bomb dropped meanwhile keeps the board held; its blast lifts the pause and settles the sand.
    const bool bombHolds = BombHoldsBoard();
    if (!bombHolds) organizeIsPaused = false;
    turnComboFlag = true;
    if (!bombHolds) fallingIsPaused = false;
    StartRoutine(OrganizePixels());
    // A block that was hanging now has two falls moving it, and comes down twice as fast.
    StartRoutine(ShapeFalling(shapePixelsList));
    co_await WaitForFrame{};
}

std::unique_ptr<PixelBoard::Grid<bool>> PixelBoard::IsConnectedEdgeToEdge() {
    int startRow = -1;
    auto region = FindRegionByLabels(startRow);
    // A colour number that cannot be told from the label of an empty cell is no palette entry; once
    // the board has met one it searches the plain way rather than risk a wrong answer.
    if (grid.MetOddColour()) region = FindRegionBySeenGrid(startRow);
    if (!region) return nullptr;
    if (auto* walls = Required(WallAnim, "WallAnim")) {
        const auto* view = ComponentOn<SpriteView>(pixelsArr[startRow][0]);
        walls->StartMatchEffect(view ? view->GetColor() : kWhite, view ? view->PatternColor() : kWhite);
    }
    return region;
}

// The lowest left-wall grain whose region reaches the right wall wins. Regions are disjoint, so a
// left-wall grain that an earlier fill of this check reached belongs to a region that did not reach
// the right wall: filling it again could only fail again. Every cell is therefore filled at most
// once per check, and the winner is the same as when each start is filled afresh.
//
// The fill goes by runs: a seed grows left and right along its row, and the rows above and below
// are scanned one cell wider on each side (the diagonals) for the runs it touches, one seed each.
// It reaches the same 8-connected region as a cell-by-cell fill with far fewer looks per cell.
std::unique_ptr<PixelBoard::Grid<bool>> PixelBoard::FindRegionByLabels(int& startRow) {
    constexpr int W = kLabelWidth;
    if (grid.MetOddColour()) return nullptr;
    if (matchLabels.empty()) matchLabels.assign(static_cast<std::size_t>(W * (numRows + 2)), kNoLabel);
    matchRowLabelled.fill(false);
    int* const label = matchLabels.data();
    std::vector<int>& spans = matchSpans;
    // A stack of seeds. A cell lies in the widened reach of at most two runs of the row below and
    // two of the row above, so it is seeded at most four times; the branch-free scan below may
    // write one slot past the top.
    constexpr std::size_t kSeedRoom = 4 * kCells + 8;
    if (matchCells.size() < kSeedRoom) matchCells.resize(kSeedRoom);
    int* const seeds = matchCells.data();

    for (int r = 0; r < numRows; ++r) {
        LabelRow(r);
        if (grid.MetOddColour()) return nullptr;
        const int start = (r + 1) * W + 1;
        // An Occupied cell whose label is gone was taken by an earlier fill.
        if (cellStates[r][0] != CellState::Occupied || label[start] == kNoLabel) continue;
        const int target = label[start];
        spans.clear();
        std::size_t top = 0;
        seeds[top++] = start;
        bool reached = false;
        while (top > 0) {
            const int seed = seeds[--top];
            if (label[seed] != target) continue;  // taken since it was seeded
            int lo = seed;
            int hi = seed;
            while (label[lo - 1] == target) --lo;  // the border stops both walks
            while (label[hi + 1] == target) ++hi;
            for (int k = lo; k <= hi; ++k) label[k] = kNoLabel;  // the label doubles as the visited mark
            const int row = seed / W - 1;
            spans.insert(spans.end(), {row, lo, hi});
            if (hi % W == numCols) reached = true;  // column 84
            for (const int next : {row - 1, row + 1}) {
                if (next < 0 || next >= numRows) continue;
                LabelRow(next);
                if (grid.MetOddColour()) return nullptr;
                const int shift = (next - row) * W;
                bool inRun = false;
                // Branch-free: the first cell of every run of the target is kept as a seed.
                for (int k = lo - 1 + shift; k <= hi + 1 + shift; ++k) {
                    const bool joins = label[k] == target;
                    seeds[top] = k;
                    top += joins & !inRun;
                    inRun = joins;
                }
            }
        }
        if (!reached) continue;

        auto region = std::make_unique<Grid<bool>>();
        for (auto& row : *region) row.fill(false);
        for (std::size_t n = 0; n < spans.size(); n += 3) {
            auto& row = (*region)[spans[n]];
            for (int k = spans[n + 1]; k <= spans[n + 2]; ++k) row[k % W - 1] = true;
        }
        startRow = r;
        return region;
    }
    return nullptr;
}

void PixelBoard::LabelRow(int r) {
    if (matchRowLabelled[r]) return;
    matchRowLabelled[r] = true;
    int* const out = matchLabels.data() + (r + 1) * kLabelWidth + 1;
    const auto& states = cellStates[r];
    const auto& grains = pixelsArr[r];
    const auto& owners = grid.RememberedGrains()[r];
    const auto& values = grid.RememberedNumbers()[r];
    // Usually every remembered number is still good: one wide compare of the row's grain references
    // tells, and the labels are then a branch-free sweep.
    if (std::memcmp(owners.data(), grains.data(), sizeof owners) == 0) {
        for (int c = 0; c < numCols; ++c) out[c] = states[c] == CellState::Occupied ? values[c] : kNoLabel;
        return;
    }
    for (int c = 0; c < numCols; ++c) out[c] = states[c] == CellState::Occupied ? grid.ColorNumAt(r, c) : kNoLabel;
}

// The same search on a visited grid of bool with the plain fill below; slower, but it takes any
// colour number.
std::unique_ptr<PixelBoard::Grid<bool>> PixelBoard::FindRegionBySeenGrid(int& startRow) {
    Grid<bool>& seen = matchSeen;
    for (auto& row : seen) row.fill(false);
    std::vector<int> cells;
    for (int r = 0; r < numRows; ++r) {
        if (cellStates[r][0] != CellState::Occupied || !pixelsArr[r][0] || seen[r][0]) continue;
        cells.clear();
        if (!FillRegion(r, 0, grid.ColorNumAt(r, 0), seen, cells)) continue;
        auto region = std::make_unique<Grid<bool>>();
        for (auto& row : *region) row.fill(false);
        for (const int i : cells) (*region)[i / numCols][i % numCols] = true;
        startRow = r;
        return region;
    }
    return nullptr;
}

bool PixelBoard::IterativeFloodFill(int startRow, int startCol, int targetColorNum, Grid<bool>& visited) {
    matchCells.clear();
    return FillRegion(startRow, startCol, targetColorNum, visited, matchCells);
}

bool PixelBoard::FillRegion(int startRow, int startCol, int target, Grid<bool>& visited, std::vector<int>& cells) {
    // Breadth first, but a cell is marked when it is queued rather than when it is taken, so that
    // each cell of the region is looked at once; the region found is the same.
    auto joins = [&](int r, int c) {
        return !visited[r][c] && cellStates[r][c] == CellState::Occupied && pixelsArr[r][c] && grid.ColorNumAt(r, c) == target;
    };
    if (startRow < 0 || startRow >= numRows || startCol < 0 || startCol >= numCols || !joins(startRow, startCol)) return false;

    cells.reserve(kCells);
    visited[startRow][startCol] = true;
    cells.push_back(startRow * numCols + startCol);
    bool reached = false;
    // `cells` doubles as the queue: everything before `head` has been taken.
    for (std::size_t head = 0; head < cells.size(); ++head) {
        const int r = cells[head] / numCols;
        const int c = cells[head] % numCols;
        if (c == numCols - 1) reached = true;
        for (int d = 0; d < 8; ++d) {
            const int nr = r + kRowOffsets[d];
            const int nc = c + kColOffsets[d];
            if (nr < 0 || nr >= numRows || nc < 0 || nc >= numCols || !joins(nr, nc)) continue;
            visited[nr][nc] = true;
            cells.push_back(nr * numCols + nc);
        }
    }
    return reached;
}

void PixelBoard::FinishPlayingTutorial() {
    if (!Required(PlayingTutorial, "PlayingTutorial") || !PlayingTutorial->ActiveInHierarchy()) return;
    Trigger(PlayingTutorial, "Finish");
    Prefs().SetInt(prefkeys::kTutorialPassed, 1);
    Show(Required(HelpBtn, "HelpBtn"));
    Show(Required(SettingsBtn, "SettingsBtn"));
    Show(Required(BuyBombBtn, "BuyBombBtn"));
    Show(Required(GemAwardBtnHolder, "GemAwardBtnHolder"));
}
