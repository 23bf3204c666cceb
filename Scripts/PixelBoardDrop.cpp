// The drop: a released mask stamped as new grains, and the block's fall until it lands.
#include <string>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"

void PixelBoard::CreateTetromino(const std::vector<std::vector<int>>& shape, float mousePosX, int colorNum) {
    const int R = static_cast<int>(shape.size());
    const int C = R > 0 ? static_cast<int>(shape[0].size()) : 0;
    Log().Info(std::to_string(R) + "  " + std::to_string(C));

    const int top = tempTetrominoRow;
    int left = findClosestColNumber(mousePosX) - C / 2;
    if (left + C > numCols) {
        left = numCols - C;
    } else if (left < 0) {
        left = 0;
    }

    // Emptying the old list ends any fall still holding it before the new block takes over.
    shapePixelsList->clear();
    shapePixelsList = std::make_shared<std::vector<SceneObject*>>();

    for (int i = R - 1; i >= 0; --i) {
        const int r = top - (R - 1 - i);
        if (r < 0 || r >= numRows) continue;  // a mask taller than the room below the top row loses its lowest rows
        const auto& maskRow = shape[static_cast<std::size_t>(i)];
        for (int j = 0; j < C && j < static_cast<int>(maskRow.size()); ++j) {
            const int col = left + j;
            if (maskRow[static_cast<std::size_t>(j)] != 1 || col < 0 || col >= numCols) continue;
            if (cellStates[r][col] != CellState::Empty) continue;
            SceneObject* grain = TakeSpareGrain(r, col, colorNum);
            if (!grain) grain = NewGrain(r, col, colorNum);
            if (!grain) continue;
            Pixel& p = PixelOf(grain);
            p.row = r;
            p.col = col;
            shapePixelsList->push_back(grain);
        }
    }

    tempShapePixelsList->clear();
    restSaveDue = true;
    StartRoutine(ShapeFalling(shapePixelsList));
}

Routine PixelBoard::ShapeFalling(GrainList pixelList) {
    int stepCounter = 0;
    for (;;) {
        ++stepCounter;
        // Paced by turns, not time: three steps in the release frame, then four a frame.
        if (stepCounter % 4 == 0) co_await WaitForSeconds{0.01f};
        if (fallingIsPaused) continue;
        if (pixelList->empty()) co_return;

        if (LowerBlock(pixelList)) co_return;
    }
}

bool PixelBoard::LowerBlock(const GrainList& pixelList) {
    auto& grains = *pixelList;
    const ChildFrame board(Object());
    for (std::size_t n = grains.size(); n-- > 0;) {
        SceneObject* grain = grains[n];
        Pixel& p = PixelOf(grain);
        const int r = p.row;
        const int col = p.col;
        // Settling does not know about falling grains and may carry a settled grain into one's
        // cell; the block lands at that meeting rather than move out of a cell it no longer owns.
        const bool met = cellStates[r][col] != CellState::Empty;
        if (met || r == 0 || (r >= 2 && cellStates[r - 2][col] != CellState::Empty)) {
            LandBlock(pixelList);
            return true;
        }
        if (r >= 1 && cellStates[r - 1][col] == CellState::Empty) LowerFallingGrain(*grain, p, board);
    }
    return false;
}

void PixelBoard::LandBlock(const GrainList& pixelList) {
    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlaySandThudSound();

    for (SceneObject* grain : *pixelList) {
        Pixel& p = PixelOf(grain);
        int r = p.row;
        const int col = p.col;
        // The cell can already be taken by a settled grain that came into the block (the meeting
        // that landed it). The grain then rests on the nearest free cell above, so that no cell
        // holds two grains and none is lost; settling takes it on from there.
        while (r < numRows && cellStates[r][col] != CellState::Empty) ++r;
        if (r >= numRows) {
            // The column is full to the top: nowhere to rest, so the grain vanishes like a cleared one.
            Vanish(*grain);
            continue;
        }
        p.row = r;
        PlaceGrain(r, col, *grain);
    }

    turnComboFlag = false;
    // Both the list this fall moved and the board's current one: a second fall on it ends at its next turn.
    pixelList->clear();
    shapePixelsList->clear();
    StartRoutine(OrganizePixels());
}
