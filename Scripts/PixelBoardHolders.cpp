// The three shape holders: their resting places, their refill and the colour rule for new shapes.
#include "Scripts/PixelBoard.h"

void PixelBoard::StoreOriginalShapesHolderPos() {
    for (std::size_t i = 0; i < shapesHolder.size(); ++i)
        if (shapesHolder[i]) shapesHolderPositions[i] = shapesHolder[i]->Object().LocalPosition().xy();
}

void PixelBoard::ShapeHoldersInit() {}
Routine PixelBoard::FillShapeHolders() { co_return; }
void PixelBoard::RefillShapeholders() {}
void PixelBoard::ResetShapeHolderPositions() {}
void PixelBoard::CreateTetrominoRandom(int) {}
int PixelBoard::GetColorNum(Color) const { return 7; }
