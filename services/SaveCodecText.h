// What the saved game's readers share, so that both give a file the same answer: the nesting they
// take, the state names, the precheck on the raw text and the wording of their messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/SaveCodec.h"

namespace savecodec {

// The file needs three levels (the record, its cell list, a cell); a few more cost nothing and let
// a careful writer wrap extra data, while a file nested hundreds deep is refused at once.
inline constexpr std::size_t kMaxDepth = 16;

inline std::string_view StateName(SavedCellState s) {
    switch (s) {
        case SavedCellState::Empty: return "Empty";
        case SavedCellState::Occupied: return "Occupied";
        case SavedCellState::Blocked: return "Blocked";
    }
    return "Occupied";
}

// The state a name stands for; false when it names none (names are case-sensitive).
inline bool StateFromName(std::string_view name, SavedCellState& out) {
    if (name == "Occupied") out = SavedCellState::Occupied;
    else if (name == "Empty") out = SavedCellState::Empty;
    else if (name == "Blocked") out = SavedCellState::Blocked;
    else return false;
    return true;
}

inline std::string Quote(std::string_view s) {
    // Only for messages: keep them short and on one line whatever the file held.
    std::string out = "\"";
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 40) out += "...";
    return out + "\"";
}

// Where a value sits, for messages: "score", or "cells[12].row". Built only when something is wrong.
struct Place {
    const char* key;
    std::size_t cell = kNoCell;
    static constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

    std::string Text() const {
        if (cell == kNoCell) return key;
        std::string out = "cells[" + std::to_string(cell) + "]";
        if (*key) out += std::string(".") + key;
        return out;
    }
};

// The record's keys in the order they are written; bit i of a "seen" mask stands for kKeys[i].
inline constexpr const char* kKeys[] = {"score", "playerLife", "fourthColorUnlocked", "fifthColorUnlocked",
                                        "sixthColorUnlocked", "seventhColorUnlocked", "nextScoreTargetG", "cells"};
inline constexpr unsigned kAllKeys = 255;

// The message for a record that lacks keys (the first missing one in field order).
inline std::string MissingKey(unsigned seen) {
    for (unsigned i = 0; i < 8; ++i)
        if (!(seen & (1u << i))) return std::string("the saved game has no \"") + kKeys[i] + "\"";
    return {};
}

// A cell's keys: bit 1 row, 2 col, 4 state, 8 colorNum.
inline constexpr unsigned kAllCellKeys = 15;
inline std::string MissingCellKey(unsigned seen, std::size_t index) {
    const char* missing = !(seen & 1) ? "row" : !(seen & 2) ? "col" : !(seen & 4) ? "state" : "colorNum";
    return Place{"", index}.Text() + " has no \"" + missing + "\"";
}

// The checks made before the text is parsed at all: too large, or nothing but white space; and a
// byte-order mark (or several) in front, taken off `text`.
inline bool Precheck(std::string_view& text, std::string& error) {
    // A UTF-8 byte-order mark, which an editor may put in front of the text, is no part of the
    // record: both readers pass over it, so that they judge what follows alike.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Every one of them: the streaming reader's library passes over one more by itself.
    while (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    if (text.size() > kSavedGameMaxBytes) {
        error = "the file holds " + std::to_string(text.size()) + " bytes, more than a saved game can (" +
                std::to_string(kSavedGameMaxBytes) + ")";
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "the file is empty";
        return false;
    }
    return true;
}

}  // namespace savecodec
