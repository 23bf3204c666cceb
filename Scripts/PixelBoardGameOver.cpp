// Game over: the wait after sand is left in the top rows, the revive offer and the revive itself.
#include "Scripts/PixelBoard.h"
#include "platform/Network.h"

void PixelBoard::GameOverCheck() {}
Routine PixelBoard::ReviveGame() { co_return; }
bool PixelBoard::IsInternetAvailable() { return GetScene().Network().IsReachable(); }
