// The saved game's text: a compact one-line JSON writer and a checked reader for the plain records
// of the board's saved game. The reader answers for the form of the text (syntax, types, names);
// whether the values fit the board (rows, columns, palette, one record per cell) is the game's to check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A cell state as it is named in the file. The numbers match the board's own cell states.
enum class SavedCellState : int { Empty = 0, Occupied = 1, Blocked = 2 };

// One cell record, fields in the order they are written.
struct SavedCell {
    int row = 0;
    int col = 0;
    SavedCellState state = SavedCellState::Occupied;
    int colorNum = 0;

    bool operator==(const SavedCell&) const = default;
};

// The whole saved game, fields in the order they are written.
struct SavedGame {
    int score = 0;
    int playerLife = 0;
    bool fourthColorUnlocked = false;
    bool fifthColorUnlocked = false;
    bool sixthColorUnlocked = false;
    bool seventhColorUnlocked = false;
    int nextScoreTargetG = 0;
    std::vector<SavedCell> cells;

    bool operator==(const SavedGame&) const = default;
};

// The largest text the reader takes: a full board is under half a megabyte, so anything near this
// is not a saved game, and refusing it early keeps a stray huge file from being read into memory.
inline constexpr std::size_t kSavedGameMaxBytes = 4u * 1024u * 1024u;

// The saved game's text form as the scene's services provide it, so the game never reaches a JSON
// library itself. Write gives one line of compact JSON, keys in field order; Parse reads any key
// order and spacing and answers for the text's form only (see services/SaveCodec.h for ours).
class SavedGameCodec {
public:
    virtual ~SavedGameCodec() = default;
    // The record as text; `out` is replaced.
    virtual void Write(const SavedGame& game, std::string& out) const = 0;
    // False with a reason in `error` (and `out` unspecified) when the text is not such a record.
    virtual bool Parse(std::string_view text, SavedGame& out, std::string& error) const = 0;
};
