// The bomb: a free or bought bomb that falls onto the sand and blasts a round hole.
#include "Scripts/PixelBoard.h"

void PixelBoard::StartBombFall() {}
void PixelBoard::ThrowBoughtBomb() {}
Routine PixelBoard::BombBlast() { co_return; }
