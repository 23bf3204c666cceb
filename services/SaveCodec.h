// Our saved-game text: a direct compact writer and a validating simdjson reader.
#pragma once

#include <string>
#include <string_view>

#include "platform/SaveCodec.h"

// The record as one line of JSON: no spaces, keys in field order, states by name. `out` is replaced.
void WriteSavedGame(const SavedGame& game, std::string& out);
std::string WriteSavedGame(const SavedGame& game);

// Reads a saved game. Keys may come in any order and with any spacing, and keys it does not know
// are skipped; every known key must be present once, with its own type (integers that fit an int,
// booleans, a state named "Empty", "Occupied" or "Blocked"). False with a reason in `error` (and
// `out` unspecified) when the text is not such a record.
bool ParseSavedGame(std::string_view text, SavedGame& out, std::string& error);

// The codec the scene's services hand to the game.
class JsonSavedGameCodec final : public SavedGameCodec {
public:
    void Write(const SavedGame& game, std::string& out) const override { WriteSavedGame(game, out); }
    bool Parse(std::string_view text, SavedGame& out, std::string& error) const override {
        return ParseSavedGame(text, out, error);
    }
};
