// The JSON reader and writer behind platform/Json.h. Reading goes through nlohmann's SAX parser,
// which keeps its own state on the heap, so no input can make this code recurse deeply: nesting is
// counted as containers open and refused past the limit before anything deeper is built.
#include "platform/FloatText.h"
#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <exception>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

class TreeBuilder {
public:
    explicit TreeBuilder(int maxDepth) : maxDepth_(maxDepth < 0 ? 0 : maxDepth) {}

    bool null() { return Add(JsonValue()); }
    bool boolean(bool b) { return Add(JsonValue(b)); }
    bool number_integer(json::number_integer_t v) { return Add(JsonValue(static_cast<std::int64_t>(v))); }
    bool number_unsigned(json::number_unsigned_t v) {
        if (v <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return Add(JsonValue(static_cast<std::int64_t>(v)));
        return Add(JsonValue(static_cast<double>(v)));
    }
    bool number_float(json::number_float_t v, const json::string_t& /*text*/) {
        return Add(JsonValue(static_cast<double>(v)));
    }
    bool string(json::string_t& s) { return Add(JsonValue(std::move(s))); }
    bool binary(json::binary_t& /*bytes*/) { return false; }  // only the binary formats produce these
    bool start_object(std::size_t /*size*/) { return Open(JsonValue::MakeObject()); }
    bool key(json::string_t& k) {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t /*size*/) { return Open(JsonValue::MakeArray()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/, const nlohmann::detail::exception& ex) {
        std::string message = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " tag: the reader of a log wants the words.
        if (!message.empty() && message.front() == '[') {
            const auto end = message.find("] ");
            if (end != std::string::npos) message.erase(0, end + 2);
        }
        // Syntax errors carry their line and column; the others (a number out of range) do not.
        if (message.rfind("parse error at line", 0) != 0)
            message = "at byte " + std::to_string(position) + ": " + message;
        // The message quotes the token being read, which may be a whole megabyte-long string.
        constexpr std::size_t kMaxErrorLength = 300;
        if (message.size() > kMaxErrorLength) message = message.substr(0, kMaxErrorLength) + "...";
        error_ = std::move(message);
        return false;
    }

    bool DepthExceeded() const { return depthExceeded_; }
    const std::string& Error() const { return error_; }
    bool HasRoot() const { return hasRoot_; }
    JsonValue TakeRoot() { return std::move(root_); }

private:
    struct OpenContainer {
        JsonValue value;
        std::string key;
    };

    bool Add(JsonValue v) {
        if (open_.empty()) {
            root_ = std::move(v);
            hasRoot_ = true;
        } else if (open_.back().value.IsArray()) {
            open_.back().value.Push(std::move(v));
        } else {
            // A repeated key keeps its first place and takes the later value, as most readers do.
            open_.back().value.Set(std::move(open_.back().key), std::move(v));
        }
        return true;
    }
    bool Open(JsonValue container) {
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            depthExceeded_ = true;
            return false;
        }
        open_.push_back({std::move(container), {}});
        return true;
    }
    bool Close() {
        JsonValue done = std::move(open_.back().value);
        open_.pop_back();
        return Add(std::move(done));
    }

    int maxDepth_;
    std::vector<OpenContainer> open_;
    JsonValue root_;
    bool hasRoot_ = false;
    bool depthExceeded_ = false;
    std::string error_;
};

// "line L, column C" of a byte offset, counted as the library counts its own errors.
std::string PositionOf(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Follows the text byte by byte through string literals, so that brackets and quotes inside a
// string are not taken for structure.
class StringSkipper {
public:
    void Enter() { inString_ = true; }
    // True while `c` belongs to a string literal (its closing quote included).
    bool Inside(char c) {
        if (!inString_) return false;
        if (escaped_) escaped_ = false;
        else if (c == '\\') escaped_ = true;
        else if (c == '"') inString_ = false;
        return true;
    }

private:
    bool inString_ = false;
    bool escaped_ = false;
};

// The SAX events carry no position, so the place of the first too-deep bracket is found again
// here. Everything before it was read as valid JSON, which keeps the string tracking exact.
std::string DepthError(std::string_view text, int maxDepth) {
    const int limit = maxDepth < 0 ? 0 : maxDepth;
    int depth = 0;
    StringSkipper strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (strings.Inside(c)) continue;
        if (c == '"') {
            strings.Enter();
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return "nesting deeper than " + std::to_string(limit) + " levels at " + PositionOf(text, i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "nesting deeper than " + std::to_string(limit) + " levels";
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return k < text.size() && byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned c = byte(i);
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;                  // no overlong forms
    if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;            // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (c == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;  // up to U+10FFFF
    return 0;
}

void AppendQuoted(std::string_view text, std::string& out) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = Utf8Length(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // A stray byte would make the whole document unreadable; one replacement character keeps the rest.
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
}

void AppendDouble(double d, std::string& out) {
    if (!std::isfinite(d)) {
        out += "null";  // JSON has no spelling for these
        return;
    }
    const std::size_t start = out.size();
    AppendFloatText(d, out);
    // 3.0 must read back as a double, not as the integer 3.
    if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
}

void AppendValue(const JsonValue& v, std::string& out) {
    switch (v.GetType()) {
        case JsonValue::Type::Null: out += "null"; break;
        case JsonValue::Type::Bool: out += v.AsBool() ? "true" : "false"; break;
        case JsonValue::Type::Int: {
            char buffer[24];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, v.AsInt());
            out.append(buffer, result.ptr);
            break;
        }
        case JsonValue::Type::Double: AppendDouble(v.AsDouble(), out); break;
        case JsonValue::Type::String: AppendQuoted(v.AsString(), out); break;
        case JsonValue::Type::Array: {
            out += '[';
            bool first = true;
            for (const auto& item : v.Items()) {
                if (!first) out += ',';
                first = false;
                AppendValue(item, out);
            }
            out += ']';
            break;
        }
        case JsonValue::Type::Object: {
            out += '{';
            bool first = true;
            for (const auto& [key, value] : v.Members()) {
                if (!first) out += ',';
                first = false;
                AppendQuoted(key, out);
                out += ':';
                AppendValue(value, out);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::size_t JsonValue::Find(std::string_view key) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (members_[i].first == key) return i;
        return kNone;
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = index_[slot];
        if (entry == 0) return kNone;
        if (members_[entry - 1].first == key) return entry - 1;
    }
}

void JsonValue::Index(std::size_t member) {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(members_[member].first) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(member + 1);
}

void JsonValue::Reindex() {
    // At most half full, so that a probe meets a free slot soon.
    std::size_t slots = 16;
    while (slots < members_.size() * 2) slots *= 2;
    index_.assign(slots, 0);
    for (std::size_t i = 0; i < members_.size(); ++i) Index(i);
}

JsonValue& JsonValue::Set(std::string key, JsonValue v) {
    if (const std::size_t at = Find(key); at != kNone) {
        members_[at].second = std::move(v);
        return members_[at].second;
    }
    members_.emplace_back(std::move(key), std::move(v));
    if (members_.size() > kScanMembers) {
        if (members_.size() * 2 > index_.size()) Reindex();
        else Index(members_.size() - 1);
    }
    return members_.back().second;
}

JsonParseResult ParseJson(std::string_view text, int maxDepth) {
    JsonParseResult result;
    // The library takes a NUL byte for the end of the input, which would accept "[1]\0anything".
    // A NUL is never valid JSON, so only the text before it is read, and a clean read there is still refused.
    const std::size_t nul = text.find('\0');
    const std::string_view readable = text.substr(0, nul);
    TreeBuilder builder(maxDepth);
    bool ok = false;
    try {
        ok = json::sax_parse(readable.begin(), readable.end(), &builder);
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while reading " + std::to_string(text.size()) + " bytes";
        return result;
    }
    if (ok && nul != std::string_view::npos) {
        result.error = "parse error at " + PositionOf(text, nul) + ": a NUL byte is not allowed in JSON text";
        return result;
    }
    if (!ok || !builder.HasRoot()) {
        if (builder.DepthExceeded()) result.error = DepthError(readable, maxDepth);
        else if (!builder.Error().empty()) result.error = builder.Error();
        else result.error = "not a JSON text";
        return result;
    }
    result.ok = true;
    result.value = builder.TakeRoot();
    return result;
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    AppendValue(value, out);
    return out;
}

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuoted(text, out);
    return out;
}
