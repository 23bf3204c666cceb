// The score display: the count-up of the score label and the high score.
#include "Scripts/PixelBoard.h"

void PixelBoard::UpdateScoreOnUI() {}
