// The saved game's text on its own: the exact line written, and what the readers take and refuse.
// Both readers (simdjson's, and the streaming one of builds without it) meet every case here and
// must give the same answer with the same reason.
#include <gtest/gtest.h>

#include "services/SaveCodec.h"
#include "services/SaveCodecStreaming.h"
#include "tests/save_fixture.h"

namespace {

using Reader = bool (*)(std::string_view, SavedGame&, std::string&);
struct NamedReader {
    const char* name;
    Reader parse;
};
const NamedReader kReaders[] = {{"simdjson", ParseSavedGame}, {"streaming", ParseSavedGameStreaming}};

SavedGame ExampleGame() {
    SavedGame g;
    g.score = 1234;
    g.playerLife = 2;
    g.nextScoreTargetG = 25000;
    g.cells = {{0, 0, SavedCellState::Occupied, 1}, {0, 1, SavedCellState::Occupied, 1}};
    return g;
}

TEST(SaveCodec, WritesTheCompactLineInFieldOrder) {
    EXPECT_EQ(WriteSavedGame(ExampleGame()), kExampleSave);

    SavedGame empty;
    empty.playerLife = 2;
    empty.seventhColorUnlocked = true;
    empty.nextScoreTargetG = 1100000;
    empty.cells = {{102, 84, SavedCellState::Blocked, 6}, {5, 3, SavedCellState::Empty, 0}};
    EXPECT_EQ(WriteSavedGame(empty),
              R"({"score":0,"playerLife":2,"fourthColorUnlocked":false,"fifthColorUnlocked":false,"sixthColorUnlocked":false,)"
              R"("seventhColorUnlocked":true,"nextScoreTargetG":1100000,"cells":[{"row":102,"col":84,"state":"Blocked","colorNum":6},)"
              R"({"row":5,"col":3,"state":"Empty","colorNum":0}]})");
    empty.cells.clear();
    EXPECT_NE(WriteSavedGame(empty).find(R"("cells":[]})"), std::string::npos);
}

TEST(SaveCodec, FullBoardRoundTrips) {
    SavedGame full = StripedFullBoard();
    full.score = 2147483647;
    full.playerLife = -2147483647 - 1;  // the extremes of an int survive the text
    const std::string text = WriteSavedGame(full);
    for (const auto& reader : kReaders) {
        SavedGame back;
        std::string error;
        ASSERT_TRUE(reader.parse(text, back, error)) << reader.name << ": " << error;
        EXPECT_EQ(back, full) << reader.name;
        EXPECT_EQ(back.cells.size(), 8755u);
    }
}

TEST(SaveCodec, ReadsWhatACarefulWriterMightWrite) {
    const SavedGame expected = ExampleGame();
    const std::string texts[] = {
        // keys in another order, cells too
        R"({"cells":[{"colorNum":1,"state":"Occupied","col":0,"row":0},{"state":"Occupied","row":0,"colorNum":1,"col":1}],)"
        R"("nextScoreTargetG":25000,"seventhColorUnlocked":false,"sixthColorUnlocked":false,"fifthColorUnlocked":false,)"
        R"("fourthColorUnlocked":false,"playerLife":2,"score":1234})",
        // spacing and line breaks, a byte order mark left out, trailing white space
        "{\n  \"score\" : 1234,\r\n\t\"playerLife\": 2, \"fourthColorUnlocked\": false, \"fifthColorUnlocked\": false,\n"
        "  \"sixthColorUnlocked\": false, \"seventhColorUnlocked\": false, \"nextScoreTargetG\": 25000,\n"
        "  \"cells\": [ { \"row\": 0, \"col\": 0, \"state\": \"Occupied\", \"colorNum\": 1 },\n"
        "             { \"row\": 0, \"col\": 1, \"state\": \"Occupied\", \"colorNum\": 1 } ]\n}\n  ",
        // a byte-order mark in front, as an editor may save it
        std::string("\xEF\xBB\xBF") + kExampleSave,
        // keys it does not know, anywhere, of any type; an escaped key
        R"({"version":3,"score":1234,"notes":{"a":[1,2,{"b":null}]},"playerLife":2,"fourthColorUnlocked":false,)"
        R"("fifthColorUnlocked":false,"sixthColorUnlocked":false,"seventhColorUnlocked":false,"nextScoreTargetG":25000,)"
        R"("cells":[{"row":0,"col":0,"state":"Occupied","colorNum":1,"shade":0.8},{"r\u006fw":0,"col":1,"state":"Occupied","colorNum":1}]})",
    };
    for (const auto& reader : kReaders)
        for (const std::string& text : texts) {
            SavedGame got;
            std::string error;
            EXPECT_TRUE(reader.parse(text, got, error)) << reader.name << ": " << error << "\n" << text;
            EXPECT_EQ(got, expected) << reader.name << ": " << text;
        }
}

std::string ExampleWith(const std::string& from, const std::string& to) {
    std::string text = kExampleSave;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(SaveCodec, RefusesTextThatIsNotASavedGameWithAReason) {
    struct Case {
        std::string text;
        std::string reason;  // a part of the message
    };
    const Case cases[] = {
        {"", "empty"},
        {"  \n ", "empty"},
        {std::string(kExampleSave).substr(0, 120), "not valid JSON"},
        {"score=1234", "not valid JSON"},
        {"[1,2,3]", "must be a JSON object, not an array"},
        {ExampleWith(R"("score":1234)", R"("score":"1234")"), "score must be an integer, not a string"},
        {ExampleWith(R"("score":1234)", R"("score":1234.5)"), "score must be an integer, not a fractional number"},
        {ExampleWith(R"("score":1234)", R"("score":99999999999)"), "score is out of range"},
        {ExampleWith(R"("fourthColorUnlocked":false)", R"("fourthColorUnlocked":0)"), "fourthColorUnlocked must be true or false"},
        {ExampleWith(R"("cells":[)", R"("cells":{"x":[)") + "}", "cells must be an array, not an object"},
        {ExampleWith(R"("state":"Occupied","colorNum":1},{)", R"("state":"Full","colorNum":1},{)"), R"(cells[0].state "Full" is not a cell state)"},
        {ExampleWith(R"("state":"Occupied","colorNum":1},{)", R"("state":1,"colorNum":1},{)"), "cells[0].state must be the name of a cell state, not an integer"},
        {ExampleWith(R"("state":"Occupied","colorNum":1},{)", R"("state":"occupied","colorNum":1},{)"), "is not a cell state"},
        {ExampleWith(R"({"row":0,"col":1,)", R"({"col":1,)"), R"(cells[1] has no "row")"},
        {ExampleWith(R"("playerLife":2,)", ""), R"(has no "playerLife")"},
        {ExampleWith(R"("score":1234,)", R"("score":1234,"score":99,)"), "score appears twice"},
        {ExampleWith(R"({"row":0,"col":1,"state":"Occupied","colorNum":1})", "7"), "cells[1] must be an object, not an integer"},
        {std::string(60, '[') + std::string(60, ']'), "not valid JSON"},  // too deep: refused before anything is read
        {ExampleWith(R"("score":1234,)", R"("score":1234,"x":)" + std::string(100000, '[') + std::string(100000, ']') + ","), "not valid JSON"},
        {std::string(kSavedGameMaxBytes + 1, ' ') + kExampleSave, "more than a saved game can"},
        {ExampleWith("Occupied", "Occ\xff\xfepied"), "not valid JSON"},  // not UTF-8
        // a value that does not fit before a break in the text: the break is what is wrong
        {ExampleWith(R"("score":1234)", R"("score":true)").substr(0, 150), "not valid JSON"},
        // two values that do not fit: the first in the text is the one named
        {ExampleWith(R"("score":1234,"playerLife":2)", R"("score":[1],"playerLife":"2")"), "score must be an integer, not an array"},
        {ExampleWith(R"("colorNum":1}])", R"("colorNum":1,"colorNum":{"a":1}}],"x":[)"), "not valid JSON"},
        {ExampleWith(R"("colorNum":1}])", R"("colorNum":1,"colorNum":2}])"), "cells[1].colorNum appears twice"},
        {"17", "must be a JSON object, not an integer"},
        // a byte-order mark in front (found by fuzzing: one reader passed over it, the other called the
        // text broken); both now judge what follows it
        {"\xEF\xBB\xBF" "17", "must be a JSON object, not an integer"},
        {"\xEF\xBB\xBF", "empty"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", R"(has no "score")"},
        {" \xEF\xBB\xBF{}", "not valid JSON"},
        // NUL bytes after a whole record (found by fuzzing: one reader took them for the end of the text)
        {std::string(kExampleSave) + std::string(8, '\0'), "not valid JSON"},
        {ExampleWith(R"("score":1234,)", R"("score":1234,"score":5,)") + std::string(3, '\0'), "not valid JSON"},
        // an integer past 64 bits, even under a key the game does not read
        {ExampleWith(R"("score":1234,)", R"("x":255555555555555555555555555555,"score":1234,)"), "not valid JSON"},
        {ExampleWith(R"("score":1234)", R"("score":-99999999999999999999)"), "not valid JSON"},
    };
    for (const auto& c : cases) {
        std::string errors[2];
        for (int r = 0; r < 2; ++r) {
            SavedGame got;
            EXPECT_FALSE(kReaders[r].parse(c.text, got, errors[r])) << kReaders[r].name << ": " << c.text.substr(0, 200);
            EXPECT_NE(errors[r].find(c.reason), std::string::npos)
                << kReaders[r].name << " reason: " << errors[r] << "\nwanted: " << c.reason;
        }
        // Past a broken text the libraries word their own messages; everything else reads alike.
        if (c.reason != "not valid JSON") {
            EXPECT_EQ(errors[0], errors[1]);
        }
    }
}

}  // namespace
