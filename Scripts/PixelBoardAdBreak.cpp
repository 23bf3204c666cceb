// The ad break: a timed interstitial during play, announced by a banner.
#include "Scripts/PixelBoard.h"

void PixelBoard::CheckAdbreak() {}
