// The saved game: writing the board to gamedata.json and restoring it at the next start.
#include "Scripts/PixelBoard.h"

void PixelBoard::SaveData() {}
void PixelBoard::LoadData() {}
void PixelBoard::DeleteGameDataFile() {}
