// The saved game written and read with nlohmann::ordered_json: the yardstick the benchmarks hold
// the saved game's own writer and reader against. Not used by the game.
#pragma once

#include <string>
#include <string_view>

#include "services/SaveCodec.h"

std::string WriteSavedGameNlohmann(const SavedGame& game);
// False when the text is not a saved game (the library's message in `error`).
bool ParseSavedGameNlohmann(std::string_view text, SavedGame& out, std::string& error);
