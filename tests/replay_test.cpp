// Replays: a recorded run played again from its file reaches the same board, score, saved game and
// stored preferences; another build's replay, or one that disagrees with the command line, is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Replay.h"
#include "app/Script.h"
#include "platform/Json.h"
#include "tests/TestSupport.h"

namespace {

// What a run left behind that a replay must reproduce: the end dump (board, score, every object),
// the saved game and the stored preferences.
struct RunEnd {
    std::string dump;
    std::string savedGame;
    bool hasSavedGame = false;
    std::string prefs;
};

RunEnd EndOf(const TempDir& data, const std::string& dumpFile) {
    RunEnd end;
    end.dump = ReadBytes(dumpFile);
    end.hasSavedGame = std::filesystem::exists(data.File("gamedata.json"));
    if (end.hasSavedGame) end.savedGame = ReadBytes(data.File("gamedata.json"));
    RunGrainline("prefs --data-dir " + data.Path(), &end.prefs);
    return end;
}

void ExpectSameEnd(const RunEnd& a, const RunEnd& b) {
    EXPECT_FALSE(a.dump.empty());
    EXPECT_EQ(a.dump, b.dump) << "the replay ended on another board or score";
    EXPECT_EQ(a.hasSavedGame, b.hasSavedGame);
    EXPECT_EQ(a.savedGame, b.savedGame) << "the saved games differ";
    EXPECT_EQ(a.prefs, b.prefs);
}

// Records `args` into a replay, plays the replay in a fresh folder, and compares the two ends.
void RecordAndReplay(const std::string& args, bool endsWithDump = true) {
    TempDir files;
    TempDir first;
    TempDir second;
    const std::string replay = files.File("run.replay");
    std::string out;
    const int code = RunGrainline("--headless --data-dir " + first.Path() + " " + args + " --record " + replay +
                                      (endsWithDump ? " --dump " + files.File("a.json") : ""),
                                  &out);
    ASSERT_EQ(code, 0) << out;
    const std::string text = ReadBytes(replay);
    ASSERT_EQ(text.rfind("{\"replay\":{\"version\":\"" + std::string(BuildVersion()) + "\"", 0), 0u) << text.substr(0, 200);
    ASSERT_TRUE(ParseScript(text).ok);

    ASSERT_EQ(RunGrainline("--headless --data-dir " + second.Path() + " --script " + replay +
                               (endsWithDump ? " --dump " + files.File("b.json") : ""),
                           &out),
              0)
        << out;
    if (endsWithDump) {
        ExpectSameEnd(EndOf(first, files.File("a.json")), EndOf(second, files.File("b.json")));
    } else {
        // Killed: the run's last save (made when its move came to rest) may still have been on its
        // way to the disk, a few milliseconds behind its frame, in either run. Both runs made the
        // same saves; whatever reached the disk in both is the same.
        const auto saves = [](const TempDir& d) {
            const std::string log = ReadBytes(d.File("log.txt"));
            int n = 0;
            for (std::size_t at = 0; (at = log.find("Data saved to ", at)) != std::string::npos; ++at) ++n;
            return n;
        };
        EXPECT_EQ(saves(first), saves(second));
        if (std::filesystem::exists(first.File("gamedata.json")) && std::filesystem::exists(second.File("gamedata.json"))) {
            EXPECT_EQ(ReadBytes(first.File("gamedata.json")), ReadBytes(second.File("gamedata.json")));
        }
        // A preference write that found the store's file busy is made by the writer a few
        // milliseconds later, and a kill in between loses it, in either run. What both runs stored
        // agrees; a key may be missing from one of them.
        std::string p1, p2;
        RunGrainline("prefs --data-dir " + first.Path(), &p1);
        RunGrainline("prefs --data-dir " + second.Path(), &p2);
        const JsonParseResult a = ParseJson(p1), b = ParseJson(p2);
        ASSERT_TRUE(a.ok && a.value.IsObject()) << p1;
        ASSERT_TRUE(b.ok && b.value.IsObject()) << p2;
        for (const auto& [key, value] : a.value.Members()) {
            if (const JsonValue* other = b.value.Get(key)) {
                EXPECT_EQ(WriteJson(value), WriteJson(*other)) << key;
            }
        }
        // Those written long before the kill are in both.
        for (const char* key : {"TutorialSeen", "LaunchNumber", "HighScore"})
            EXPECT_TRUE(a.value.Get(key) && b.value.Get(key)) << key << "\n" << p1 << p2;
    }
}

TEST(Replay, TheBotsGamesReplayToTheSameEnd) {
    // Several games: game overs, revives with their ads, restarts, and the seed from the header.
    RecordAndReplay("--seed 11 --bot --games 3");
}

TEST(Replay, TwoHundredBotGamesReplayToTheSameEnd) {
    // Many games on one recording: game overs of every length, revives with their ads, restarts.
    RecordAndReplay("--seed 5 --bot --games 200");
}

TEST(Replay, AScriptedRunReplaysToTheSameEnd) {
    TempDir files;
    WriteBytes(files.File("s.jsonl"), R"({"pref": {"key": "TutorialSeen", "int": 1}}
{"press": "PlayButtonPressed"}
{"frames": 28}
{"drag": {"holder": 1, "world": [1.5, 3.0]}}
{"touch": "down", "id": 3, "world": [0.0, -6.5]}
{"touch": "move", "id": 3, "world": [-2.0, 1.0]}
{"frames": 3}
{"touch": "move", "id": 3, "world": [2.25, 1.0]}
{"frames": 1}
{"touch": "up", "id": 3, "world": [2.25, 1.0]}
{"until": "idle", "max": 900}
{"app": "pause"}
{"wallclock": 3600}
{"app": "resume"}
{"drag": {"holder": 2, "world": [-3.0, 2.0]}}
{"seconds": 2.5}
)");
    RecordAndReplay("--seed 4 --script " + files.File("s.jsonl") + " --frames 30");
}

TEST(Replay, AKeyboardSessionReplaysToTheSameEnd) {
    // Played with keys only: Tab and Enter press Play, digits, arrows and Space play the board,
    // Escape opens the settings, Tab and Enter turn the sound off, Escape closes them. The keys'
    // touches and taps are what the replay holds.
    TempDir files;
    WriteBytes(files.File("s.jsonl"), R"({"pref": {"key": "TutorialSeen", "int": 1}}
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 60}
{"key": "tab"}
{"key": "enter"}
{"frames": 40}
{"key": "2"}
{"frames": 2}
{"key": "right"}
{"key": "right"}
{"key": "right"}
{"frames": 1}
{"key": "space"}
{"until": "idle", "max": 900}
{"key": "escape"}
{"frames": 30}
{"key": "tab"}
{"key": "enter"}
{"frames": 5}
{"key": "escape"}
{"frames": 30}
{"key": "1"}
{"frames": 2}
{"key": "left"}
{"frames": 1}
{"key": "enter"}
{"until": "idle", "max": 900}
)");
    RecordAndReplay("--seed 3 --script " + files.File("s.jsonl"));
    // The run itself did what the keys asked.
    TempDir data;
    ASSERT_EQ(RunGrainline("--headless --seed 3 --data-dir " + data.Path() + " --script " + files.File("s.jsonl")), 0);
    std::string prefs;
    RunGrainline("prefs --data-dir " + data.Path(), &prefs);
    EXPECT_NE(prefs.find("\"SoundToggle\":0"), std::string::npos) << prefs;
}

TEST(Replay, ARunEndedByAKillIsRecordedToItsEndAndReplaysToTheSameSavedGame) {
    TempDir files;
    WriteBytes(files.File("s.jsonl"), R"({"pref": {"key": "TutorialSeen", "int": 1}}
{"press": "PlayButtonPressed"}
{"frames": 28}
{"drag": {"holder": 0, "world": [0.5, 2.0]}}
{"until": "idle", "max": 900}
{"drag": {"holder": 1, "world": [-1.5, 2.0]}}
{"frames": 3}
{"app": "kill"}
)");
    RecordAndReplay("--seed 9 --script " + files.File("s.jsonl"), false);
}

TEST(Replay, ARunOnAFolderWithASavedGameAndPrefsReplaysFromAFreshFolder) {
    // The recorded run starts where an earlier one left the folder: a game under way, gems spent,
    // the tutorial behind it. The replay carries that start and needs nothing of the folder.
    TempDir files;
    TempDir first;
    TempDir second;
    WriteBytes(files.File("a.jsonl"), R"({"pref": {"key": "TutorialSeen", "int": 1}}
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "Gems", "int": 370}}
{"press": "PlayButtonPressed"}
{"frames": 28}
{"drag": {"holder": 0, "world": [0.5, 2.0]}}
{"until": "idle", "max": 900}
{"drag": {"holder": 2, "world": [3.5, 2.0]}}
{"until": "idle", "max": 900}
)");
    WriteBytes(files.File("b.jsonl"), R"({"press": "PlayButtonPressed"}
{"frames": 28}
{"drag": {"holder": 1, "world": [2.0, 2.0]}}
{"until": "idle", "max": 900}
)");
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + first.Path() + " --seed 2 --script " + files.File("a.jsonl"), &out), 0) << out;
    ASSERT_TRUE(std::filesystem::exists(first.File("gamedata.json")));
    const std::string replay = files.File("b.replay");
    ASSERT_EQ(RunGrainline("--headless --data-dir " + first.Path() + " --seed 8 --script " + files.File("b.jsonl") +
                               " --record " + replay + " --dump " + files.File("a.json"),
                           &out),
              0)
        << out;
    EXPECT_NE(ReadBytes(replay).find("{\"savedGame\":\"{"), std::string::npos);
    ASSERT_EQ(RunGrainline("--headless --data-dir " + second.Path() + " --script " + replay + " --dump " + files.File("b.json"), &out), 0)
        << out;
    ExpectSameEnd(EndOf(first, files.File("a.json")), EndOf(second, files.File("b.json")));

    // Anywhere but before the first frame, a saved game is refused: the game has read its save.
    WriteBytes(files.File("late.jsonl"), "{\"frames\":1}\n{\"savedGame\":null}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + second.Path() + " --script " + files.File("late.jsonl"), &out), 1);
    EXPECT_NE(out.find("script line 2: savedGame belongs before the first frame"), std::string::npos) << out;
}

TEST(Replay, AReplayThatCannotPlayThisGameIsRefusedBeforeItStarts) {
    TempDir files;
    TempDir data;
    std::string out;
    const std::string other = files.File("other.replay");
    WriteBytes(other, "{\"replay\":{\"version\":\"0.0-elsewhere\",\"seed\":\"3\",\"screen\":[1080,1920]}}\n{\"frames\":5}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + other, &out), 2);
    EXPECT_NE(out.find("recorded by Grainline 0.0-elsewhere and this is Grainline " + std::string(BuildVersion())),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(data.File("log.txt"))) << "no game may start for a refused replay";

    const std::string mine = files.File("mine.replay");
    WriteBytes(mine, "{\"replay\":{\"version\":\"" + std::string(BuildVersion()) +
                        "\",\"seed\":\"3\",\"screen\":[1080,1920]}}\n{\"frames\":5}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine + " --seed 4", &out), 2);
    EXPECT_NE(out.find("recorded with --seed 3, not 4"), std::string::npos) << out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine + " --screen 720x1280", &out), 2);
    EXPECT_NE(out.find("1080x1920 screen, not 720x1280"), std::string::npos) << out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine + " --seed 3", &out), 0) << out;

    // A header anywhere but first is a mistake; so is a malformed one.
    WriteBytes(mine, "{\"frames\":1}\n{\"replay\":{\"version\":\"" + std::string(BuildVersion()) + "\"}}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine, &out), 1);
    EXPECT_NE(out.find("script line 2: a replay header belongs on the first line"), std::string::npos) << out;
    WriteBytes(mine, "{\"replay\":{\"version\":\"" + std::string(BuildVersion()) + "\",\"screen\":[1]}}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine, &out), 2);
    EXPECT_NE(out.find("\"screen\" needs [WIDTH, HEIGHT]"), std::string::npos) << out;
    WriteBytes(mine, "{\"replay\":{\"version\":\"" + std::string(BuildVersion()) + "\",\"prompts\":\"nobody\"}}\n");
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + mine, &out), 2);
    EXPECT_NE(out.find("\"prompts\" needs \"player\", \"device\" or \"script\""), std::string::npos) << out;
}

TEST(Replay, ARecordingThatCannotBeWrittenIsAnErrorAndOneAtItsBoundStopsWhole) {
    TempDir data;
    std::string out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --frames 3 --record " + data.File("no/such/dir/r"), &out), 1);
    EXPECT_NE(out.find("cannot write the replay"), std::string::npos) << out;

    // At its bound the recording stops on a whole line and says so; what it holds still plays.
    TempDir files;
    ReplayRecorder recorder;
    ReplayHeader header;
    header.version = std::string(BuildVersion());
    std::string error;
    ASSERT_TRUE(recorder.Open(files.File("r"), header, &error, 600)) << error;
    const std::vector<TouchQueue::Event> touches = {{TouchQueue::Kind::Move, 1, {123.5f, 456.25f}}};
    for (int i = 0; i < 100; ++i) recorder.Frame(touches, {}, std::nullopt, 1.0 / 30.0);
    EXPECT_FALSE(recorder.Finish(&error));
    EXPECT_NE(error.find("reached its bound"), std::string::npos) << error;
    const std::string text = ReadBytes(files.File("r"));
    EXPECT_LE(text.size(), 600u);
    EXPECT_EQ(text.back(), '\n');
    ASSERT_TRUE(ParseScript(text).ok);

    // Frames of another length, and more than one press in a frame, are steps that say so exactly.
    ReplayRecorder steps;
    ASSERT_TRUE(steps.Open(files.File("s"), header, &error)) << error;
    steps.Frame({}, {}, std::nullopt, 1.0 / 30.0);
    steps.Frame({}, {}, std::nullopt, 1.0 / 30.0);
    steps.Frame({}, {"A", "B"}, std::nullopt, 1.0 / 30.0);
    steps.Frame({}, {}, true, 0.016671234);
    EXPECT_TRUE(steps.Finish(&error)) << error;
    const std::string lines = ReadBytes(files.File("s"));
    EXPECT_NE(lines.find("\n{\"frames\":2}\n{\"step\":{\"seconds\":0.03333333333333333,\"presses\":[\"A\",\"B\"]}}\n"
                         "{\"step\":{\"seconds\":0.016671234,\"ad\":\"complete\"}}\n"),
              std::string::npos)
        << lines;
}

}  // namespace
