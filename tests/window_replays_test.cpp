// Three games played in the real window (tools/record-window-games.sh: the window under Xvfb, a
// mouse driven by xdotool), kept as the window recorded them, each with the end the window's folder
// reached. Played headless from a fresh folder, each recording must reach the same end: the same
// stored preferences (the scores, the Stats card's record, the gems) and, where the game was left
// under way, the same saved board and score. A difference is a fault of the engine's determinism.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Json.h"
#include "tests/TestSupport.h"

namespace {

const std::string kReplays = std::string(GRAINLINE_SOURCE_DIR) + "/tests/replays";

// The stored preferences without the texts of the local time: the window read the system's clock,
// a headless replay its virtual one, which starts where the window's did and runs by the frames'
// lengths, so the two agree to a second and not always to the second itself.
JsonValue PrefsWithoutClockTexts(const std::string& text) {
    JsonParseResult parsed = ParseJson(text);
    EXPECT_TRUE(parsed.ok) << text;
    JsonValue kept = JsonValue::MakeObject();
    for (const auto& [key, value] : parsed.value.Members())
        if (key != "LastAdTime" && key != "StatsBestScoreWhen") kept.Set(key, value);
    return kept;
}

class WindowReplays : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(WindowReplays, AWindowGamePlayedAgainHeadlessReachesTheWindowsEnd) {
    const std::string name = kReplays + "/window-" + std::to_string(GetParam());
    ASSERT_TRUE(std::filesystem::exists(name + ".jsonl"));
    TempDir fresh;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + fresh.Path() + " --script " + name + ".jsonl", &out), 0) << out;

    std::string prefs;
    ASSERT_EQ(RunGrainline("prefs --data-dir " + fresh.Path(), &prefs), 0) << prefs;
    EXPECT_EQ(WriteJson(PrefsWithoutClockTexts(prefs)), WriteJson(PrefsWithoutClockTexts(ReadBytes(name + ".prefs.json"))));

    const bool underWay = std::filesystem::exists(name + ".gamedata.json");
    ASSERT_EQ(std::filesystem::exists(fresh.File("gamedata.json")), underWay);
    if (underWay) {
        EXPECT_EQ(ReadBytes(fresh.File("gamedata.json")), ReadBytes(name + ".gamedata.json")) << "another board or score";
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, WindowReplays, ::testing::Values(1, 2, 3));
