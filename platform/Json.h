// JSON for plain records: a small ordered document type, a compact writer and a checked reader.
// Objects keep their keys in insertion order, so a record written field by field keeps field order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    JsonValue() = default;
    JsonValue(bool b) : type_(Type::Bool), bool_(b) {}  // NOLINT: literal-friendly
    JsonValue(int i) : type_(Type::Int), int_(i) {}     // NOLINT
    JsonValue(std::int64_t i) : type_(Type::Int), int_(i) {}  // NOLINT
    JsonValue(double d) : type_(Type::Double), double_(d) {}  // NOLINT
    JsonValue(const char* s) : type_(Type::String), string_(s) {}  // NOLINT
    JsonValue(std::string s) : type_(Type::String), string_(std::move(s)) {}  // NOLINT

    static JsonValue MakeArray() { JsonValue v; v.type_ = Type::Array; return v; }
    static JsonValue MakeObject() { JsonValue v; v.type_ = Type::Object; return v; }

    Type GetType() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBool() const { return type_ == Type::Bool; }
    bool IsInt() const { return type_ == Type::Int; }
    bool IsNumber() const { return type_ == Type::Int || type_ == Type::Double; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    bool AsBool() const { return bool_; }
    std::int64_t AsInt() const { return type_ == Type::Double ? static_cast<std::int64_t>(double_) : int_; }
    double AsDouble() const { return type_ == Type::Int ? static_cast<double>(int_) : double_; }
    const std::string& AsString() const { return string_; }

    // Arrays.
    const std::vector<JsonValue>& Items() const { return items_; }
    std::vector<JsonValue>& Items() { return items_; }
    JsonValue& Push(JsonValue v) { items_.push_back(std::move(v)); return items_.back(); }

    // Objects.
    const std::vector<Member>& Members() const { return members_; }
    // The value under `key`, or nullptr. Constant time in the number of members.
    const JsonValue* Get(std::string_view key) const {
        const std::size_t at = Find(key);
        return at == kNone ? nullptr : &members_[at].second;
    }
    // Appends a member (or replaces an existing one, which keeps its place) and returns it.
    // Constant time on average, so that building an object of n members costs n, not n * n.
    JsonValue& Set(std::string key, JsonValue v);

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    double double_ = 0.0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<Member> members_;
    // Open addressing over members_: each slot holds a member's position + 1, or 0 when free. Kept
    // only once an object outgrows a short scan.
    std::vector<std::uint32_t> index_;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kScanMembers = 8;
    std::size_t Find(std::string_view key) const;
    void Index(std::size_t member);
    void Reindex();
};

struct JsonParseResult {
    bool ok = false;
    JsonValue value;
    std::string error;  // what was wrong and where, when !ok
};

// Parses one JSON text. Nesting deeper than `maxDepth` is refused, not recursed into.
JsonParseResult ParseJson(std::string_view text, int maxDepth = 64);
// Compact text: no spaces, members in order, doubles with the fewest digits that read back.
std::string WriteJson(const JsonValue& value);
// A JSON string literal (with quotes) for `text`.
std::string JsonQuote(std::string_view text);
