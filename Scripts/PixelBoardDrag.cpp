// The drag: the holder picture following the finger, the preview of grains, and the release.
#include "Scripts/PixelBoard.h"

void PixelBoard::SpawnRandomShapeOnInput() {}
void PixelBoard::DrawShapeProjection() {}
void PixelBoard::CreateTempTetromino(const std::vector<std::vector<int>>&, float, int) {}
void PixelBoard::MoveTempTetromino(float) {}
void PixelBoard::DestroyTempTetromino() {}
void PixelBoard::SetTempTetrominoActive(bool) {}
int PixelBoard::GetMiddlePixelIndex() const { return 0; }
float PixelBoard::GetRightMostPixelPosX() const { return 0.0f; }
float PixelBoard::GetLeftMostPixelPosX() const { return 0.0f; }
