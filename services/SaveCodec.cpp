// The saved game's reader on simdjson (the writer is in SaveCodecWrite.cpp). It reads through simdjson's DOM parser,
// which checks the whole text (syntax, UTF-8, nesting) before a value is looked at and builds its
// tape without recursion, so no input can make it recurse deeply.
#include "services/SaveCodec.h"
#include "services/SaveCodecText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <simdjson.h>
#include <string>

namespace {

using savecodec::kMaxDepth;
using savecodec::Place;
using savecodec::Quote;

using simdjson::dom::element;
using simdjson::dom::element_type;

// simdjson uses UINT64 only for integers too large for a signed 64-bit value, so both integer
// types share one wording.
const char* TypeName(element_type t) {
    switch (t) {
        case element_type::ARRAY: return "an array";
        case element_type::OBJECT: return "an object";
        case element_type::INT64:
        case element_type::UINT64: return "an integer";
        case element_type::DOUBLE: return "a fractional number";
        case element_type::STRING: return "a string";
        case element_type::BOOL: return "a boolean";
        case element_type::NULL_VALUE: return "null";
    }
    return "an unknown value";
}

// Tells a wrong type from a wrong size: 2.5 is a DOUBLE and "must be an integer", while 3000000000
// is an INT64 and "is out of range". It returns false so that a caller can return the call itself.
[[gnu::cold, gnu::noinline]] bool IntError(const element& v, Place at, std::string& error) {
    const element_type t = v.type();
    if (t != element_type::INT64 && t != element_type::UINT64) error = at.Text() + " must be an integer, not " + TypeName(t);
    else error = at.Text() + " is out of range for an integer";
    return false;
}

[[gnu::cold, gnu::noinline]] bool BoolError(const element& v, Place at, std::string& error) {
    error = at.Text() + " must be true or false, not " + TypeName(v.type());
    return false;
}

[[gnu::cold, gnu::noinline]] bool TwiceError(Place at, std::string& error) {
    error = at.Text() + " appears twice";
    return false;
}

// The reads below run 35,000 times for a full board: the messages are built out of line, only
// when something is wrong.
inline bool Read(const element& v, Place at, int& out, std::string& error) {
    // get_int64 fails for other types and for integers past 64 bits; the comparisons then catch
    // what fits 64 bits but not an int, such as 2147483648. The target is written only after both
    // checks.
    std::int64_t i = 0;
    if (v.get_int64().get(i) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return IntError(v, at, error);
    out = static_cast<int>(i);
    return true;
}

inline bool Read(const element& v, Place at, bool& out, std::string& error) {
    if (v.get_bool().get(out)) return BoolError(v, at, error);
    return true;
}

// Marks a key as read; a key that comes twice is refused, since either value could be the one meant.
inline bool Mark(unsigned& seen, unsigned bit, Place at, std::string& error) {
    if (seen & bit) return TwiceError(at, error);
    seen |= bit;
    return true;
}

// Fills one cell from its object. On false the cell may be partly filled, since fields are stored
// as they are met.
bool ReadCell(const element& v, std::size_t index, SavedCell& cell, std::string& error) {
    simdjson::dom::object obj;
    if (v.get_object().get(obj)) {
        error = Place{"", index}.Text() + " must be an object, not " + TypeName(v.type());
        return false;
    }
    // One bit for each required key. MissingCellKey is handed this mask, so the values must stay
    // in step with it and with the streaming reader's key order. A cell without a state ends at 1
    // + 2 + 8 = 11, not 15.
    enum : unsigned { kRow = 1, kCol = 2, kState = 4, kColor = 8, kAll = 15 };
    unsigned seen = 0;
    for (const auto field : obj) {
        const std::string_view key = field.key;
        if (key == "row") {
            const Place at{"row", index};
            if (!Mark(seen, kRow, at, error) || !Read(field.value, at, cell.row, error)) return false;
        } else if (key == "col") {
            const Place at{"col", index};
            if (!Mark(seen, kCol, at, error) || !Read(field.value, at, cell.col, error)) return false;
        } else if (key == "colorNum") {
            const Place at{"colorNum", index};
            if (!Mark(seen, kColor, at, error) || !Read(field.value, at, cell.colorNum, error)) return false;
        } else if (key == "state") {
            const Place at{"state", index};
            if (!Mark(seen, kState, at, error)) return false;
            // The view points into the parser's memory, so it is turned into a state at once and
            // not kept.
            std::string_view name;
            if (field.value.get_string().get(name)) {
                error = at.Text() + " must be the name of a cell state, not " + TypeName(field.value.type());
                return false;
            }
            if (!savecodec::StateFromName(name, cell.state)) {
                error = at.Text() + " " + Quote(name) + " is not a cell state";
                return false;
            }
        }
    }
    if (seen != kAll) {
        error = savecodec::MissingCellKey(seen, index);
        return false;
    }
    return true;
}

}  // namespace

// Works in stages: the precheck, the parse of the whole text, then one walk over the top-level
// fields. The record is not touched until the text has parsed and its root is known to be an
// object.
bool ParseSavedGame(std::string_view text, SavedGame& out, std::string& error) {
    if (!savecodec::Precheck(text, error)) return false;
    simdjson::dom::parser parser;
    // The depth limit is set here, before parsing, so that nesting beyond it comes back as a parse
    // error.
    if (const auto e = parser.allocate(text.size(), kMaxDepth)) {
        error = std::string("cannot make room to read the file: ") + simdjson::error_message(e);
        return false;
    }
    element root;
    // The last argument lets simdjson copy the text into a padded buffer. Its parser reads in
    // blocks that may run past the end, and a string_view promises no spare bytes there.
    if (const auto e = parser.parse(text.data(), text.size(), true).get(root)) {
        error = std::string("not valid JSON: ") + simdjson::error_message(e);
        return false;
    }
    simdjson::dom::object obj;
    if (root.get_object().get(obj)) {
        error = std::string("the saved game must be a JSON object, not ") + TypeName(root.type());
        return false;
    }

    // The same scheme as for a cell, with the bits adding up to 255. A record that lacks only its
    // cells ends at 127, and MissingKey works from that mask.
    enum : unsigned {
        kScore = 1, kLife = 2, kFourth = 4, kFifth = 8, kSixth = 16, kSeventh = 32, kTarget = 64, kCells = 128, kAll = 255
    };
    unsigned seen = 0;
    out.cells.clear();
    for (const auto field : obj) {
        const std::string_view key = field.key;
        const element& v = field.value;
        // Marks the key before reading its value, so a repeat is refused without overwriting the
        // first value. The type of the target picks the int or the bool overload of Read.
        const auto read = [&](unsigned bit, const char* name, auto& target) {
            return Mark(seen, bit, Place{name}, error) && Read(v, Place{name}, target, error);
        };
        // Stays true for a key that matches no branch, which is how unknown keys are skipped.
        bool ok = true;
        if (key == "score") ok = read(kScore, "score", out.score);
        else if (key == "playerLife") ok = read(kLife, "playerLife", out.playerLife);
        else if (key == "fourthColorUnlocked") ok = read(kFourth, "fourthColorUnlocked", out.fourthColorUnlocked);
        else if (key == "fifthColorUnlocked") ok = read(kFifth, "fifthColorUnlocked", out.fifthColorUnlocked);
        else if (key == "sixthColorUnlocked") ok = read(kSixth, "sixthColorUnlocked", out.sixthColorUnlocked);
        else if (key == "seventhColorUnlocked") ok = read(kSeventh, "seventhColorUnlocked", out.seventhColorUnlocked);
        else if (key == "nextScoreTargetG") ok = read(kTarget, "nextScoreTargetG", out.nextScoreTargetG);
        else if (key == "cells") {
            if (!Mark(seen, kCells, Place{"cells"}, error)) return false;
            simdjson::dom::array cells;
            if (v.get_array().get(cells)) {
                error = "cells must be an array, not " + std::string(TypeName(v.type()));
                return false;
            }
            out.cells.reserve(cells.size());
            std::size_t index = 0;
            for (const element item : cells) {
                // The cell is added first and filled in place. The reference is used only until
                // the next emplace_back, which could move the vector's storage.
                SavedCell& cell = out.cells.emplace_back();
                if (!ReadCell(item, index++, cell, error)) return false;
            }
        }
        if (!ok) return false;
    }
    // Checked after the walk because keys may come in any order. An empty cells array passes,
    // since its bit is set by the key and not by its contents.
    if (seen != kAll) {
        error = savecodec::MissingKey(seen);
        return false;
    }
    return true;
}
