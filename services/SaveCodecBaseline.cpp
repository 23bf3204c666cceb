// The saved game through nlohmann::ordered_json, kept only as the benchmarks' yardstick.
#include "services/SaveCodecBaseline.h"

#include <exception>
#include <nlohmann/json.hpp>

namespace {

// These spellings must match the ones the parser below compares with. A value outside the enum is
// written as Occupied.
const char* StateName(SavedCellState s) {
    switch (s) {
        case SavedCellState::Empty: return "Empty";
        case SavedCellState::Occupied: return "Occupied";
        case SavedCellState::Blocked: return "Blocked";
    }
    return "Occupied";
}

}  // namespace

std::string WriteSavedGameNlohmann(const SavedGame& game) {
    // ordered_json keeps keys in the order they are added, so the assignments below fix the order
    // of the output; plain json would sort them by name.
    nlohmann::ordered_json doc;
    doc["score"] = game.score;
    doc["playerLife"] = game.playerLife;
    doc["fourthColorUnlocked"] = game.fourthColorUnlocked;
    doc["fifthColorUnlocked"] = game.fifthColorUnlocked;
    doc["sixthColorUnlocked"] = game.sixthColorUnlocked;
    doc["seventhColorUnlocked"] = game.seventhColorUnlocked;
    doc["nextScoreTargetG"] = game.nextScoreTargetG;
    // Starting from an explicit array makes a game without cells write [] and not null. Keep this
    // key last: ordered_json stores its members in a vector, so adding another to doc could
    // invalidate the reference.
    auto& cells = doc["cells"] = nlohmann::ordered_json::array();
    for (const SavedCell& c : game.cells) {
        nlohmann::ordered_json cell;
        cell["row"] = c.row;
        cell["col"] = c.col;
        cell["state"] = StateName(c.state);
        cell["colorNum"] = c.colorNum;
        cells.push_back(std::move(cell));
    }
    return doc.dump();
}

bool ParseSavedGameNlohmann(std::string_view text, SavedGame& out, std::string& error) {
    try {
        // A syntax error throws here, before the record is touched. Later, at() throws for a
        // missing key, which may leave the record partly filled.
        const auto doc = nlohmann::ordered_json::parse(text);
        out.score = doc.at("score").get<int>();
        out.playerLife = doc.at("playerLife").get<int>();
        out.fourthColorUnlocked = doc.at("fourthColorUnlocked").get<bool>();
        out.fifthColorUnlocked = doc.at("fifthColorUnlocked").get<bool>();
        out.sixthColorUnlocked = doc.at("sixthColorUnlocked").get<bool>();
        out.seventhColorUnlocked = doc.at("seventhColorUnlocked").get<bool>();
        out.nextScoreTargetG = doc.at("nextScoreTargetG").get<int>();
        const auto& cells = doc.at("cells");
        out.cells.clear();
        out.cells.reserve(cells.size());
        for (const auto& c : cells) {
            SavedCell cell;
            cell.row = c.at("row").get<int>();
            cell.col = c.at("col").get<int>();
            // Borrows the string held by doc instead of copying it, and throws when the state is
            // not a string.
            const auto& state = c.at("state").get_ref<const std::string&>();
            if (state == "Occupied") cell.state = SavedCellState::Occupied;
            else if (state == "Empty") cell.state = SavedCellState::Empty;
            else if (state == "Blocked") cell.state = SavedCellState::Blocked;
            else {
                // The library knows nothing of state names, so this failure is reported by hand
                // and not by an exception.
                error = "unknown state " + state;
                return false;
            }
            cell.colorNum = c.at("colorNum").get<int>();
            out.cells.push_back(cell);
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
