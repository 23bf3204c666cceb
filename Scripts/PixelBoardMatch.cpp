// Matching: the search for a one-colour band from wall to wall, its clearing, points and combos.
#include <algorithm>

#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"
#include "Scripts/WallAnim.h"
#include "platform/Preferences.h"
#include "platform/Vibration.h"

namespace {
constexpr int kCells = PixelBoard::numRows * PixelBoard::numCols;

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
        co_await WaitForFrame{};
        co_return;
    }

    NoRowsMatchCounter = 0;
    ++comboCount;
    if (auto* sounds = ComponentOn<Sounds>(soundsObject)) sounds->PlaySwooshSound(comboCount);
    if (Prefs().HasKey(vibrationToggleKey) && Prefs().GetInt(vibrationToggleKey) == 1 && GetScene().GetServices().vibration)
        GetScene().Vibration().VibratePop();

    const int scoreBefore = score;
    // Settling stops and a falling block hangs while the region vanishes.
    organizeIsPaused = true;
    fallingIsPaused = true;

    const int points = std::min(comboCount, 7);
    int highestRow = 0;
    Color lastColour = kWhite;
    const Grid<bool>& cleared = *region;
    for (int col = 0; col < numCols; ++col) {
        for (int r = 0; r < numRows; ++r) {
            if (!cleared[r][col]) continue;
            SceneObject* grain = pixelsArr[r][col];
            if (auto* view = ComponentOn<SpriteView>(grain)) lastColour = view->color;
            cellStates[r][col] = CellState::Empty;
            // The grain's own clip removes it once it has vanished.
            if (auto* anim = ComponentOn<Animation>(grain)) {
                anim->SetEnabled(true);
                anim->SetTrigger("Destroy");
            }
            pixelsArr[r][col] = nullptr;
            ForgetColorNum(r, col);
            score += points;
            if (r > highestRow) highestRow = r;
        }
        UpdateScoreOnUI();
    }

    FinishPlayingTutorial();

    const float bottom = cellCoordinates[0][0].y;
    const float span = cellCoordinates[numRows - 1][0].y - bottom;
    const float ratio = span != 0.0f ? (cellCoordinates[highestRow][0].y - bottom) / span : 0.0f;
    if (auto* canvas = ComponentOn<Canvas>(InGameCanvas)) canvas->StartScoreIncrementAnim(score - scoreBefore, ratio, lastColour, comboCount);

    if (comboCount > 1) {
        if (auto* shake = ComponentOn<CameraShake>(mainCamera)) shake->TriggerShake();
        const bool bombCombo = comboCount == 8 || (comboCount >= 11 && comboCount % 5 == 0);
        if (bombCombo && isLowestRowCompletelyFilled()) startBombFall = true;
    }

    co_await WaitForSeconds{1.0f};

    organizeIsPaused = false;
    turnComboFlag = true;
    fallingIsPaused = false;
    StartRoutine(OrganizePixels());
    // A block that was hanging now has two falls moving it, and comes down twice as fast.
    StartRoutine(ShapeFalling(shapePixelsList));
    co_await WaitForFrame{};
}

std::unique_ptr<PixelBoard::Grid<bool>> PixelBoard::IsConnectedEdgeToEdge() {
    // One visited grid for the whole check. Regions are disjoint, so a left-wall grain already
    // reached belongs to a region that was filled from a lower start and did not reach the right
    // wall: filling it again could only fail again. Each cell is thus filled at most once, and the
    // lowest start row whose region reaches the right wall still wins.
    Grid<bool>& seen = matchSeen;
    for (auto& row : seen) row.fill(false);
    std::vector<int>& cells = matchCells;

    for (int r = 0; r < numRows; ++r) {
        if (cellStates[r][0] != CellState::Occupied || seen[r][0]) continue;
        const int target = ColorNumAt(r, 0);
        cells.clear();
        if (!FillRegion(r, 0, target, seen, cells)) continue;

        auto region = std::make_unique<Grid<bool>>();
        for (auto& row : *region) row.fill(false);
        for (const int i : cells) (*region)[i / numCols][i % numCols] = true;
        if (auto* walls = ComponentOn<::WallAnim>(WallAnim)) {
            const auto* view = ComponentOn<SpriteView>(pixelsArr[r][0]);
            walls->StartMatchEffect(view ? view->color : kWhite);
        }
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
        return !visited[r][c] && cellStates[r][c] == CellState::Occupied && ColorNumAt(r, c) == target;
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
    if (!PlayingTutorial || !PlayingTutorial->ActiveInHierarchy()) return;
    if (auto* anim = PlayingTutorial->GetComponent<Animation>()) anim->SetTrigger("Finish");
    Prefs().SetInt("TutorialPassed", 1);
    Show(HelpBtn);
    Show(SettingsBtn);
    Show(BuyBombBtn);
    Show(GemAwardBtnHolder);
}

int PixelBoard::ColorNumAt(int r, int c) {
    SceneObject* grain = pixelsArr[r][c];
    ColorNumEntry& e = colorNumCache[r][c];
    if (e.grain != grain) {
        e.grain = grain;
        e.colorNum = grain ? PixelOf(grain).GetPixelColorNum() : -1;
    }
    return e.colorNum;
}

void PixelBoard::NoteColorNum(int r, int c, SceneObject* grain, int colorNum) { colorNumCache[r][c] = {grain, colorNum}; }

void PixelBoard::MoveColorNum(int fromRow, int fromCol, int toRow, int toCol) {
    colorNumCache[toRow][toCol] = colorNumCache[fromRow][fromCol];
    colorNumCache[fromRow][fromCol] = {};
}

void PixelBoard::ForgetColorNum(int r, int c) { colorNumCache[r][c] = {}; }
