// The saved game read with nlohmann's SAX parser: the reader of builds that have no simdjson (the
// browser's). It takes and refuses exactly what ParseSavedGame does, with the same messages: the
// whole text must be valid JSON first (a broken text is "not valid JSON" wherever it breaks), then
// the first value that does not fit, in the order of the text, is the one reported.
#pragma once

#include <string>
#include <string_view>

#include "platform/SaveCodec.h"
#include "services/SaveCodec.h"

bool ParseSavedGameStreaming(std::string_view text, SavedGame& out, std::string& error);

class StreamingSavedGameCodec final : public SavedGameCodec {
public:
    void Write(const SavedGame& game, std::string& out) const override { WriteSavedGame(game, out); }
    bool Parse(std::string_view text, SavedGame& out, std::string& error) const override {
        return ParseSavedGameStreaming(text, out, error);
    }
};
