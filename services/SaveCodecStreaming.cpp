// The saved game's reader as a stream of parser events. The parser keeps its own nesting on a heap
// stack, so no text makes it recurse; nesting past the readers' limit is refused as it opens.
// A value that does not fit is remembered, not reported at once, and the text is read on to its
// end: a break in the JSON further on must still win, as it does for the other reader.
#include "services/SaveCodecStreaming.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "services/SaveCodecText.h"

namespace {

using json = nlohmann::json;
using savecodec::Place;

// What kind of value an event opens, in the messages' words.
enum class Kind { Null, Bool, Int, Float, String, Array, Object };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Int: return "an integer";
        case Kind::Float: return "a fractional number";
        case Kind::String: return "a string";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "an unknown value";
}

// One value as an event delivers it.
struct Value {
    explicit Value(Kind k) : kind(k) {}
    Kind kind = Kind::Null;
    bool boolean = false;
    bool fitsInt = false;  // an integer within int's range
    int integer = 0;
    std::string_view text;
};

class Reader final : public nlohmann::json_sax<json> {
public:
    explicit Reader(SavedGame& out) : out_(out) { out_.cells.clear(); }

    // The first value that did not fit; empty when everything did.
    const std::string& Problem() const { return problem_; }

    bool null() override { return Scalar(Value(Kind::Null)); }
    bool boolean(bool b) override {
        Value v(Kind::Bool);
        v.boolean = b;
        return Scalar(v);
    }
    bool number_integer(number_integer_t i) override { return Scalar(IntValue(i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max(), i)); }
    bool number_unsigned(number_unsigned_t u) override {
        return Scalar(IntValue(u <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max()), static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t, const string_t& literal) override {
        // An integer past 64 bits comes here as a float; the other reader cannot hold one at all and
        // refuses the text, so this one does the same wherever it stands.
        if (literal.find_first_of(".eE") == string_t::npos) {
            syntax_ = "the integer " + literal.substr(0, 40) + (literal.size() > 40 ? "..." : "") + " is too large to read";
            return false;
        }
        return Scalar(Value(Kind::Float));
    }
    bool string(string_t& s) override {
        Value v(Kind::String);
        v.text = s;
        return Scalar(v);
    }
    bool binary(binary_t&) override { return Scalar(Value(Kind::Null)); }  // JSON text has none

    bool start_object(std::size_t) override { return Open(Kind::Object); }
    bool start_array(std::size_t) override { return Open(Kind::Array); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override {
        if (skipFrom_ == 0 && depth_ == 1) topKey_ = k;
        if (skipFrom_ == 0 && depth_ == 3) cellKey_ = k;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        syntax_ = e.what();
        return false;
    }
    const std::string& Syntax() const { return syntax_; }

private:
    // Where the reader stands: depth 1 is the record, 2 the cell list, 3 a cell.
    static Value IntValue(bool fits, std::int64_t i) {
        Value v(Kind::Int);
        v.fitsInt = fits;
        v.integer = fits ? static_cast<int>(i) : 0;
        return v;
    }

    void Fail(std::string why) {
        if (problem_.empty()) problem_ = std::move(why);
        // Nothing after the first problem is looked at; the text is only checked to its end.
        if (skipFrom_ == 0) skipFrom_ = 1;
    }

    bool Open(Kind kind) {
        if (++depth_ > static_cast<int>(savecodec::kMaxDepth)) {
            syntax_ = "nesting deeper than " + std::to_string(savecodec::kMaxDepth) + " levels";
            return false;
        }
        if (skipFrom_ != 0) return true;
        const int at = depth_ - 1;  // the level holding this value
        if (at == 0) {
            if (kind != Kind::Object) Fail(std::string("the saved game must be a JSON object, not ") + KindName(kind));
            return true;
        }
        if (at == 1) {
            if (topKey_ == "cells") {
                if (!MarkTop(7)) return true;
                if (kind != Kind::Array) {
                    Fail(std::string("cells must be an array, not ") + KindName(kind));
                    return true;
                }
                inCells_ = true;
                return true;
            }
            if (TopBit() >= 0) {
                Value v(kind);
                TopValue(v);
                return true;
            }
            skipFrom_ = depth_;  // a key we do not know: its value is passed over whole
            return true;
        }
        if (at == 2 && inCells_) {
            if (kind != Kind::Object) {
                Fail(Place{"", out_.cells.size()}.Text() + " must be an object, not " + KindName(kind));
                return true;
            }
            out_.cells.emplace_back();
            cellSeen_ = 0;
            return true;
        }
        if (at == 3) {
            if (CellBit() >= 0) CellValue(Value(kind));
            else skipFrom_ = depth_;
            return true;
        }
        return true;
    }

    bool Close() {
        const int closing = depth_--;
        if (skipFrom_ != 0) {
            if (skipFrom_ == closing) skipFrom_ = 0;
            return true;
        }
        if (closing == 3) {
            if (cellSeen_ != savecodec::kAllCellKeys) Fail(savecodec::MissingCellKey(cellSeen_, out_.cells.size() - 1));
        } else if (closing == 2 && inCells_) {
            inCells_ = false;
        } else if (closing == 1) {
            if (topSeen_ != savecodec::kAllKeys) Fail(savecodec::MissingKey(topSeen_));
        }
        return true;
    }

    bool Scalar(const Value& v) {
        if (skipFrom_ != 0) return true;
        if (depth_ == 0) {
            Fail(std::string("the saved game must be a JSON object, not ") + KindName(v.kind));
        } else if (depth_ == 1) {
            if (topKey_ == "cells") {
                if (MarkTop(7)) Fail(std::string("cells must be an array, not ") + KindName(v.kind));
            } else if (TopBit() >= 0) {
                TopValue(v);
            }
        } else if (depth_ == 2 && inCells_) {
            Fail(Place{"", out_.cells.size()}.Text() + " must be an object, not " + KindName(v.kind));
        } else if (depth_ == 3) {
            if (CellBit() >= 0) CellValue(v);
        }
        return true;
    }

    int TopBit() const {
        for (int i = 0; i < 7; ++i)
            if (topKey_ == savecodec::kKeys[i]) return i;
        return -1;
    }

    bool MarkTop(int bit) {
        if (topSeen_ & (1u << bit)) {
            Fail(std::string(savecodec::kKeys[bit]) + " appears twice");
            return false;
        }
        topSeen_ |= 1u << bit;
        return true;
    }

    void TopValue(const Value& v) {
        const int bit = TopBit();
        if (!MarkTop(bit)) return;
        const Place at{savecodec::kKeys[bit]};
        if (bit == 0) ReadInt(v, at, out_.score);
        else if (bit == 1) ReadInt(v, at, out_.playerLife);
        else if (bit == 2) ReadBool(v, at, out_.fourthColorUnlocked);
        else if (bit == 3) ReadBool(v, at, out_.fifthColorUnlocked);
        else if (bit == 4) ReadBool(v, at, out_.sixthColorUnlocked);
        else if (bit == 5) ReadBool(v, at, out_.seventhColorUnlocked);
        else ReadInt(v, at, out_.nextScoreTargetG);
    }

    static constexpr const char* kCellKeys[] = {"row", "col", "state", "colorNum"};

    int CellBit() const {
        for (int i = 0; i < 4; ++i)
            if (cellKey_ == kCellKeys[i]) return i;
        return -1;
    }

    void CellValue(const Value& v) {
        const int bit = CellBit();
        const std::size_t index = out_.cells.size() - 1;
        const Place at{kCellKeys[bit], index};
        if (cellSeen_ & (1u << bit)) {
            Fail(at.Text() + " appears twice");
            return;
        }
        cellSeen_ |= 1u << bit;
        SavedCell& cell = out_.cells.back();
        if (bit == 0) ReadInt(v, at, cell.row);
        else if (bit == 1) ReadInt(v, at, cell.col);
        else if (bit == 3) ReadInt(v, at, cell.colorNum);
        else if (v.kind != Kind::String) Fail(at.Text() + " must be the name of a cell state, not " + KindName(v.kind));
        else if (!savecodec::StateFromName(v.text, cell.state)) Fail(at.Text() + " " + savecodec::Quote(v.text) + " is not a cell state");
    }

    void ReadInt(const Value& v, const Place& at, int& target) {
        if (v.kind != Kind::Int) Fail(at.Text() + " must be an integer, not " + KindName(v.kind));
        else if (!v.fitsInt) Fail(at.Text() + " is out of range for an integer");
        else target = v.integer;
    }

    void ReadBool(const Value& v, const Place& at, bool& target) {
        if (v.kind != Kind::Bool) Fail(at.Text() + " must be true or false, not " + KindName(v.kind));
        else target = v.boolean;
    }

    SavedGame& out_;
    int depth_ = 0;
    int skipFrom_ = 0;        // the depth of a value being passed over, 0 when none is
    bool inCells_ = false;
    std::string topKey_;
    std::string cellKey_;
    unsigned topSeen_ = 0;
    unsigned cellSeen_ = 0;
    std::string problem_;
    std::string syntax_;
};

}  // namespace

bool ParseSavedGameStreaming(std::string_view text, SavedGame& out, std::string& error) {
    if (!savecodec::Precheck(text, error)) return false;
    // The library takes a NUL byte for the end of the text, which would pass a record followed by
    // anything at all; a NUL is never part of JSON, and the other reader refuses it as broken text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = "not valid JSON: a NUL byte at byte " + std::to_string(nul);
        return false;
    }
    Reader reader(out);
    const bool parsed = json::sax_parse(text.begin(), text.end(), &reader, json::input_format_t::json, true);
    if (!parsed) {
        error = "not valid JSON: " + (reader.Syntax().empty() ? std::string("the text ends early") : reader.Syntax());
        return false;
    }
    if (!reader.Problem().empty()) {
        error = reader.Problem();
        return false;
    }
    return true;
}
