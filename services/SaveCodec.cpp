// The saved game's text behind platform/SaveCodec.h. Writing fills a buffer sized for the worst
// case with fixed key texts and std::to_chars numbers; reading goes through simdjson's DOM parser,
// which checks the whole text (syntax, UTF-8, nesting) before a value is looked at and builds its
// tape without recursion, so no input can make it recurse deeply.
#include "services/SaveCodec.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <simdjson.h>
#include <string>

namespace {

// The file needs three levels (the record, its cell list, a cell); a few more cost nothing and let
// a careful writer wrap extra data, while a file nested hundreds deep is refused at once.
constexpr std::size_t kMaxDepth = 16;

// Longest text one cell can take: four fixed parts, the longest state name and three ints.
constexpr std::size_t kIntChars = 11;  // "-2147483648"
constexpr std::size_t kCellMaxChars = sizeof(R"({"row":)") + sizeof(R"(,"col":)") + sizeof(R"(,"state":"Occupied")") +
                                      sizeof(R"(,"colorNum":)") + 3 * kIntChars + 2;
constexpr std::size_t kHeadMaxChars = 256;

std::string_view StateName(SavedCellState s) {
    switch (s) {
        case SavedCellState::Empty: return "Empty";
        case SavedCellState::Occupied: return "Occupied";
        case SavedCellState::Blocked: return "Blocked";
    }
    return "Occupied";
}

class Writer {
public:
    explicit Writer(char* at) : at_(at) {}
    template <std::size_t N>
    void Text(const char (&literal)[N]) {
        std::memcpy(at_, literal, N - 1);
        at_ += N - 1;
    }
    void Raw(std::string_view s) {
        std::memcpy(at_, s.data(), s.size());
        at_ += s.size();
    }
    void Int(int v) { at_ = std::to_chars(at_, at_ + kIntChars, v).ptr; }
    void Bool(bool b) {
        if (b) Text("true");
        else Text("false");
    }
    char* End() const { return at_; }

private:
    char* at_;
};

using simdjson::dom::element;
using simdjson::dom::element_type;

std::string Quote(std::string_view s) {
    // Only for messages: keep them short and on one line whatever the file held.
    std::string out = "\"";
    for (char c : s.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 40) out += "...";
    return out + "\"";
}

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

bool ReadCell(const element& v, std::size_t index, SavedCell& cell, std::string& error) {
    simdjson::dom::object obj;
    if (v.get_object().get(obj)) {
        error = Place{"", index}.Text() + " must be an object, not " + TypeName(v.type());
        return false;
    }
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
            std::string_view name;
            if (field.value.get_string().get(name)) {
                error = at.Text() + " must be the name of a cell state, not " + TypeName(field.value.type());
                return false;
            }
            if (name == "Occupied") cell.state = SavedCellState::Occupied;
            else if (name == "Empty") cell.state = SavedCellState::Empty;
            else if (name == "Blocked") cell.state = SavedCellState::Blocked;
            else {
                error = at.Text() + " " + Quote(name) + " is not a cell state";
                return false;
            }
        }
    }
    if (seen != kAll) {
        const char* missing = !(seen & kRow) ? "row" : !(seen & kCol) ? "col" : !(seen & kState) ? "state" : "colorNum";
        error = Place{"", index}.Text() + " has no \"" + missing + "\"";
        return false;
    }
    return true;
}

}  // namespace

void WriteSavedGame(const SavedGame& game, std::string& out) {
    out.resize(kHeadMaxChars + kCellMaxChars * game.cells.size());
    Writer w(out.data());
    w.Text(R"({"score":)");
    w.Int(game.score);
    w.Text(R"(,"playerLife":)");
    w.Int(game.playerLife);
    w.Text(R"(,"fourthColorUnlocked":)");
    w.Bool(game.fourthColorUnlocked);
    w.Text(R"(,"fifthColorUnlocked":)");
    w.Bool(game.fifthColorUnlocked);
    w.Text(R"(,"sixthColorUnlocked":)");
    w.Bool(game.sixthColorUnlocked);
    w.Text(R"(,"seventhColorUnlocked":)");
    w.Bool(game.seventhColorUnlocked);
    w.Text(R"(,"nextScoreTargetG":)");
    w.Int(game.nextScoreTargetG);
    w.Text(R"(,"cells":[)");
    bool first = true;
    for (const SavedCell& c : game.cells) {
        if (!first) w.Text(",");
        first = false;
        w.Text(R"({"row":)");
        w.Int(c.row);
        w.Text(R"(,"col":)");
        w.Int(c.col);
        w.Text(R"(,"state":")");
        w.Raw(StateName(c.state));
        w.Text(R"(","colorNum":)");
        w.Int(c.colorNum);
        w.Text("}");
    }
    w.Text("]}");
    out.resize(static_cast<std::size_t>(w.End() - out.data()));
}

std::string WriteSavedGame(const SavedGame& game) {
    std::string out;
    WriteSavedGame(game, out);
    return out;
}

bool ParseSavedGame(std::string_view text, SavedGame& out, std::string& error) {
    if (text.size() > kSavedGameMaxBytes) {
        error = "the file holds " + std::to_string(text.size()) + " bytes, more than a saved game can (" +
                std::to_string(kSavedGameMaxBytes) + ")";
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        error = "the file is empty";
        return false;
    }
    simdjson::dom::parser parser;
    if (const auto e = parser.allocate(text.size(), kMaxDepth)) {
        error = std::string("cannot make room to read the file: ") + simdjson::error_message(e);
        return false;
    }
    element root;
    if (const auto e = parser.parse(text.data(), text.size(), true).get(root)) {
        error = std::string("not valid JSON: ") + simdjson::error_message(e);
        return false;
    }
    simdjson::dom::object obj;
    if (root.get_object().get(obj)) {
        error = std::string("the saved game must be a JSON object, not ") + TypeName(root.type());
        return false;
    }

    enum : unsigned {
        kScore = 1, kLife = 2, kFourth = 4, kFifth = 8, kSixth = 16, kSeventh = 32, kTarget = 64, kCells = 128, kAll = 255
    };
    unsigned seen = 0;
    out.cells.clear();
    for (const auto field : obj) {
        const std::string_view key = field.key;
        const element& v = field.value;
        const auto read = [&](unsigned bit, const char* name, auto& target) {
            return Mark(seen, bit, Place{name}, error) && Read(v, Place{name}, target, error);
        };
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
                SavedCell& cell = out.cells.emplace_back();
                if (!ReadCell(item, index++, cell, error)) return false;
            }
        }
        if (!ok) return false;
    }
    if (seen != kAll) {
        static const char* const names[] = {"score", "playerLife", "fourthColorUnlocked", "fifthColorUnlocked",
                                            "sixthColorUnlocked", "seventhColorUnlocked", "nextScoreTargetG", "cells"};
        for (unsigned i = 0; i < 8; ++i)
            if (!(seen & (1u << i))) {
                error = std::string("the saved game has no \"") + names[i] + "\"";
                break;
            }
        return false;
    }
    return true;
}
