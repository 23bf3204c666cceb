// The JSON reader and writer: round trips, order, numbers, escapes and hostile texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "tests/TestSupport.h"

namespace {

// Feeds texts to ParseJson and values to WriteJson and compares the exact text that comes out, so
// spacing, member order, number spelling and escapes are all pinned here. A parse result carries
// its own verdict: ok is checked before value is used, and error holds the message when the text
// is refused. The tests share no state, so each can run alone. Besides small tables of cases, some
// tests build very large texts to hold the reader to its nesting limit and to whole, ordered
// objects.
TEST(Json, TextsReadAndWriteBackCompactInOrder) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases{
        {R"({"b":1,"a":[true,false,null],"c":"x"})", R"({"b":1,"a":[true,false,null],"c":"x"})"},
        {" { \"z\" : [ 1 , 2 ] ,\n\t\"a\" : { } , \"e\":[] } ", R"({"z":[1,2],"a":{},"e":[]})"},
        {"[-9223372036854775808,9223372036854775807]", "[-9223372036854775808,9223372036854775807]"},
        {"[9223372036854775808,1E2,0.1,-0.0,1e100,5e-324]", "[9223372036854775808.0,100.0,0.1,-0.0,1e+100,5e-324]"},
        {R"("\n\t\u0001\"\\\/")", R"("\u000a\u0009\u0001\"\\/")"},
        {R"("\u00e9\ud83d\ude00")", "\"\xc3\xa9\xf0\x9f\x98\x80\""},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},  // a repeated key keeps its place, takes the last value
        {"\"\"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const JsonParseResult parsed = ParseJson(c.in);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(WriteJson(parsed.value), c.out);
        // The written text reads back to the same text.
        const JsonParseResult again = ParseJson(c.out);
        ASSERT_TRUE(again.ok) << again.error;
        EXPECT_EQ(WriteJson(again.value), c.out);
    }
}

TEST(Json, IntegersThatFitStayIntegersAndTheRestBecomeDoubles) {
    struct Case {
        const char* text;
        JsonValue::Type type;
    };
    // The cases sit on both sides of the 64-bit limits. A fraction or an exponent alone also makes
    // a double, even when the value is whole, as in 1.0 and 1e3.
    for (const Case& c : {Case{"42", JsonValue::Type::Int}, Case{"-9223372036854775808", JsonValue::Type::Int},
                          Case{"9223372036854775807", JsonValue::Type::Int},
                          Case{"9223372036854775808", JsonValue::Type::Double},
                          Case{"-9223372036854775809", JsonValue::Type::Double},
                          Case{"123456789012345678901234567890", JsonValue::Type::Double},
                          Case{"1.0", JsonValue::Type::Double}, Case{"1e3", JsonValue::Type::Double}}) {
        SCOPED_TRACE(c.text);
        const JsonParseResult parsed = ParseJson(c.text);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.value.GetType(), c.type);
    }
    // The type check would miss a value that went through a double on its way: 2^63-1 needs 63
    // bits, a double holds 53, and it would round up to 2^63.
    EXPECT_EQ(ParseJson("9223372036854775807").value.AsInt(), std::numeric_limits<std::int64_t>::max());
}

TEST(Json, DoublesReadBackBitForBit) {
    // The list holds the extremes, the smallest subnormal (5e-324) and the smallest normal value
    // (DBL_MIN). 3.0 is here because writing it as "3" would read back as Int.
    for (double d : {0.1, 1.0 / 3.0, 5e-324, DBL_MAX, -DBL_MAX, DBL_MIN, -0.0, 1e21, 1e-7, 123456789.125, 3.0}) {
        const std::string text = WriteJson(JsonValue(d));
        SCOPED_TRACE(text);
        const JsonParseResult parsed = ParseJson(text);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        ASSERT_EQ(parsed.value.GetType(), JsonValue::Type::Double);
        const double back = parsed.value.AsDouble();
        // Bytes are compared because -0.0 == 0.0 is true, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
    }
    EXPECT_EQ(WriteJson(JsonValue(0.1)), "0.1");  // the fewest digits, not 0.1000000000000000055
    // JSON cannot spell these; they are written as null rather than as unreadable text.
    EXPECT_EQ(WriteJson(JsonValue(std::nan(""))), "null");
    EXPECT_EQ(WriteJson(JsonValue(std::numeric_limits<double>::infinity())), "null");
}

TEST(Json, WrittenMembersKeepInsertionOrder) {
    JsonValue record = JsonValue::MakeObject();
    record.Set("zeta", 1);
    record.Set("alpha", 2);
    // Set gives back the member stored in the record, so Push fills the array in place and not a
    // temporary.
    record.Set("mid", JsonValue::MakeArray()).Push("x");
    record.Set("alpha", 3);
    EXPECT_EQ(WriteJson(record), R"({"zeta":1,"alpha":3,"mid":["x"]})");
}

TEST(Json, NestingDeeperThanTheLimitIsRefusedWithoutRecursing) {
    // These brackets are never closed, so the text is bad anyway; finding 64 in the message shows
    // that the depth limit stopped it, not the end of the text.
    const JsonParseResult open = ParseJson(std::string(100000, '['));
    EXPECT_FALSE(open.ok);
    EXPECT_NE(open.error.find("64"), std::string::npos) << open.error;

    // Balanced brackets leave depth as the one reason to refuse.
    const JsonParseResult closed = ParseJson(std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_FALSE(closed.ok);

    const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
    EXPECT_TRUE(ParseJson(nested(64)).ok);
    const JsonParseResult deep = ParseJson(nested(65));
    EXPECT_FALSE(deep.ok);
    // Columns count from 1, so the 65th bracket, the first past the limit, is at column 65.
    EXPECT_NE(deep.error.find("column 65"), std::string::npos) << deep.error;

    std::string objects;
    // Ten objects, one inside another: a limit of 10 takes them and 9 does not, so objects count
    // towards depth as arrays do.
    for (int i = 0; i < 10; ++i) objects += "{\"a\":";
    objects += "1" + std::string(10, '}');
    EXPECT_TRUE(ParseJson(objects, 10).ok);
    EXPECT_FALSE(ParseJson(objects, 9).ok);
    EXPECT_TRUE(ParseJson("\"[[[[\"", 0).ok);  // brackets inside a string are not nesting
}

TEST(Json, ObjectsOfHundredsOfThousandsOfMembersAreReadWhole) {
    std::string text = "{";
    constexpr int kMembers = 200000;
    for (int i = 0; i < kMembers; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"k7\":-7,\"k150000\":-1}";  // repeated keys keep their first place and take the later value
    const JsonParseResult parsed = ParseJson(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // The two repeated keys at the end add no members, so the count stays at 200000.
    ASSERT_EQ(parsed.value.Members().size(), static_cast<std::size_t>(kMembers));
    EXPECT_EQ(parsed.value.Members()[7].first, "k7");
    EXPECT_EQ(parsed.value.Get("k7")->AsInt(), -7);
    EXPECT_EQ(parsed.value.Get("k150000")->AsInt(), -1);
    EXPECT_EQ(parsed.value.Get("k199999")->AsInt(), 199999);
    // A key that is absent gives a null pointer, so callers must test the result unless they know
    // the key is there.
    EXPECT_EQ(parsed.value.Get("k200000"), nullptr);
    EXPECT_EQ(parsed.value.Members().back().first, "k199999");

    // Written back in the same order, and a copy finds its keys as the original does.
    JsonValue copy = parsed.value;
    copy.Set("k3", JsonValue("three"));
    copy.Set("new", JsonValue(true));
    EXPECT_EQ(copy.Get("k3")->AsString(), "three");
    EXPECT_EQ(copy.Members()[3].first, "k3");
    EXPECT_EQ(copy.Members().back().first, "new");
    // The copy has its own members: changing k3 there leaves the 3 in the original.
    EXPECT_EQ(parsed.value.Get("k3")->AsInt(), 3);
    const std::string written = WriteJson(parsed.value);
    EXPECT_EQ(written.substr(0, 15), "{\"k0\":0,\"k1\":1,");
    EXPECT_NE(written.find(",\"k7\":-7,"), std::string::npos);
}

TEST(Json, BadTextsAreRefusedWithAPosition) {
    // Strings with an embedded NUL are built with an explicit length. Without it the text would
    // end at the NUL, and "[1]\0" would become the valid "[1]".
    const std::vector<std::string> bad{
        "", " ", "[", "]", "{\"a\"}", "{\"a\":}", "[1,]", "{\"a\":1,}", "{1:2}", "01", "nul", "tru", "1 2", "[1] x",
        "[1 2]", "\"abc", "\"\x01\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\\x\"", "\"\\ud800\"", "1e400", "NaN", "-",
        "//c\n1", "'a'", std::string("[1]\0", 4), std::string("[1]\0[2]", 7), std::string("\"a\0\"", 4),
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        const JsonParseResult parsed = ParseJson(text);
        EXPECT_FALSE(parsed.ok);
        EXPECT_TRUE(parsed.error.find("line ") != std::string::npos || parsed.error.find("byte ") != std::string::npos)
            << parsed.error;
    }
}

TEST(Json, QuoteEscapesWhatItMustAndPassesUtf8Through) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases{
        {"plain", "\"plain\""},
        {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
        {std::string("\x01\x1f\n\0", 4), "\"\\u0001\\u001f\\u000a\\u0000\""},
        {"\x7f", "\"\x7f\""},
        {"\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80\""},
        // Bytes that are not UTF-8 would make the whole document unreadable; each becomes U+FFFD.
        {"a\xff" "b", "\"a\\ufffdb\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},               // overlong '/'
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},    // a surrogate
        {"\xe2\x9c", "\"\\ufffd\\ufffd\""},               // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(JsonQuote(c.in), c.out);
        // Only readability is checked, since replaced bytes cannot come back as they were.
        EXPECT_TRUE(ParseJson(c.out).ok);
    }
}

}  // namespace
