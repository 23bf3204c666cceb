// The saved game's writer, shared by both readers' builds: a buffer sized for the worst case, filled
// with fixed key texts and std::to_chars integers.
#include <charconv>
#include <cstring>
#include <string>
#include <type_traits>

#include "services/SaveCodec.h"
#include "services/SaveCodecText.h"

namespace {

using savecodec::StateName;

// Longest text one cell can take: four fixed parts, the longest state name and three ints.
constexpr std::size_t kIntChars = 11;  // "-2147483648"
constexpr std::size_t kCellMaxChars = sizeof(R"({"row":)") + sizeof(R"(,"col":)") + sizeof(R"(,"state":"Occupied")") +
                                      sizeof(R"(,"colorNum":)") + 3 * kIntChars + 2;
constexpr std::size_t kHeadMaxChars = 256;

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
    // One member: its key text (with the comma and colon around it) and its value.
    template <std::size_t N, typename Value>
    void Member(const char (&key)[N], Value v) {
        Text(key);
        if constexpr (std::is_same_v<Value, bool>) Bool(v);
        else Int(v);
    }
    char* End() const { return at_; }

private:
    char* at_;
};

}  // namespace

void WriteSavedGame(const SavedGame& game, std::string& out) {
    out.resize(kHeadMaxChars + kCellMaxChars * game.cells.size());
    Writer w(out.data());
    w.Member(R"({"score":)", game.score);
    w.Member(R"(,"playerLife":)", game.playerLife);
    w.Member(R"(,"fourthColorUnlocked":)", game.fourthColorUnlocked);
    w.Member(R"(,"fifthColorUnlocked":)", game.fifthColorUnlocked);
    w.Member(R"(,"sixthColorUnlocked":)", game.sixthColorUnlocked);
    w.Member(R"(,"seventhColorUnlocked":)", game.seventhColorUnlocked);
    w.Member(R"(,"nextScoreTargetG":)", game.nextScoreTargetG);
    w.Text(R"(,"cells":[)");
    bool first = true;
    for (const SavedCell& c : game.cells) {
        if (!first) w.Text(",");
        first = false;
        w.Member(R"({"row":)", c.row);
        w.Member(R"(,"col":)", c.col);
        w.Text(R"(,"state":")");
        w.Raw(StateName(c.state));
        w.Member(R"(","colorNum":)", c.colorNum);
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

