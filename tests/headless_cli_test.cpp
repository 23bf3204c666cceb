// Headless runs from outside: scripts and their exit codes, kill against quit, repeatable runs, the
// state dump's form and the bot.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/SaveCodec.h"
#include "tests/headless_fixture.h"

namespace {

// Reads a file whole and unchanged. One that cannot be opened gives an empty string, not an error,
// so a test that compares two files should also check that they are not empty: two missing files
// would compare equal.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on file before
// the program under test is started.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Lines of `text` that start with `prefix`.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    // An empty prefix matches every line, which the soak test uses to count all lines; a last line
    // without a newline counts too.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// One move of the guided first game, then a wait for the sand to rest.
// From the menu into play (the tutorial already seen), then one move.
const char* const kMoveScript = R"({"pref": {"key": "TutorialSeen", "int": 1}}
{"press": "PlayButtonPressed"}
{"frames": 28}
{"drag": {"holder": 1, "world": [1.5, 3.0]}}
{"until": "idle", "max": 900}
{"frames": 10}
)";

TEST(HeadlessRun, ABadScriptLineIsRefusedBeforeAnythingRuns) {
    TempDir files;
    TempDir data;
    WriteText(files.File("s.jsonl"), "{\"frames\": 1}\n\n{\"frames\": oops}\n");
    std::string out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + files.File("s.jsonl"), &out), 2);
    EXPECT_NE(out.find("script line 3: "), std::string::npos) << out;
    EXPECT_FALSE(Exists(data.File("log.txt"))) << "no game may start for a refused script";

    // A script that cannot be found gives the same exit code 2 as one that cannot be read; 1 is
    // kept for a command that fails while running.
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + files.File("missing.jsonl"), &out), 2);
}

TEST(HeadlessRun, AFailedCommandGivesExitCode1AndTheRunStillEndsWithItsDump) {
    TempDir files;
    TempDir data;
    // The failing press stands between two runs of frames, which shows whether the script goes on
    // after it.
    WriteText(files.File("s.jsonl"), "{\"frames\": 2}\n{\"press\": \"RestartButtonPressed\"}\n{\"frames\": 2}\n");
    std::string out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + files.File("s.jsonl") + " --dump " +
                               files.File("d.json"),
                           &out),
              1);
    EXPECT_NE(out.find("script line 2: the button bound to RestartButtonPressed is not shown"), std::string::npos) << out;
    JsonParseResult dump = ParseJson(ReadText(files.File("d.json")));
    ASSERT_TRUE(dump.ok) << dump.error;
    // 2 + 2 frames: the ones after the failed press ran too, and the press itself took none.
    EXPECT_EQ(dump.value.Get("frame")->AsInt(), 4);
}

TEST(HeadlessRun, OnlyQuitSavesTheGameKillEndsWithNothingMore) {
    for (const std::string ending : {"quit", "kill"}) {
        SCOPED_TRACE(ending);
        TempDir files;
        TempDir data;
        // Both endings share the same game and differ only in the last command; the 5 frames after
        // it are there to show that the run has ended.
        WriteText(files.File("s.jsonl"), std::string(kMoveScript) + "{\"app\": \"" + ending + "\"}\n{\"frames\": 5}\n");
        std::string out;
        EXPECT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + files.File("s.jsonl") + " --dump " +
                                   files.File("d.json"),
                               &out),
                  0)
            << out;
        // The move came to rest and was saved; a quit saves again, a kill ends there: its save at
        // rest may still have been on its way to the disk (a few milliseconds after its frame), and
        // if it got there, it holds the move.
        const std::string log = ReadText(data.File("log.txt"));
        int saves = 0;
        // Moving `at` on by one after a match keeps the next search from finding the same place
        // again.
        for (std::size_t at = 0; (at = log.find("Data saved to ", at)) != std::string::npos; ++at) ++saves;
        EXPECT_EQ(saves, ending == "quit" ? 2 : 1) << log;
        if (ending == "quit") {
            EXPECT_TRUE(Exists(data.File("gamedata.json")));
        }
        // After a kill the file may or may not be there, so its absence is accepted, but a file
        // that exists must be complete and hold sand.
        if (Exists(data.File("gamedata.json"))) {
            SavedGame saved;
            std::string error;
            ASSERT_TRUE(ParseSavedGame(ReadText(data.File("gamedata.json")), saved, error)) << error;
            EXPECT_GT(saved.cells.size(), 0u);
        }
        // A quit still writes the dump asked for on the command line; a kill ends the run before
        // that.
        EXPECT_EQ(Exists(files.File("d.json")), ending == "quit");
        EXPECT_TRUE(Exists(data.File("log.txt")));
        if (ending == "quit") {
            JsonParseResult dump = ParseJson(ReadText(files.File("d.json")));
            ASSERT_TRUE(dump.ok) << dump.error;
            EXPECT_GT(dump.value.Get("frame")->AsInt(), 30) << "the frames after the quit never ran";
        }
    }
}

TEST(HeadlessRun, TheSameSeedScriptAndFolderGiveTheSameDumpSaveAndEvents) {
    TempDir files;
    // Both runs write their mid-game dump to this one path, the second over the first, so each run
    // must read it back before the next one starts.
    WriteText(files.File("s.jsonl"), std::string(kMoveScript) + "{\"dump\": \"" + files.File("mid.json") + "\"}\n");
    struct Result {
        std::string dump, mid, save, events;
    };
    auto run = [&](const std::string& tag) {
        // Every run gets a new, empty folder, so nothing saved by the first can change the second.
        // The folder lasts only as long as this call, which is why the files are returned as text
        // and not as paths.
        TempDir data;
        std::string out;
        EXPECT_EQ(RunGrainline("--headless --seed 42 --data-dir " + data.Path() + " --script " + files.File("s.jsonl") +
                                   " --dump " + files.File(tag + ".json"),
                               &out),
                  0)
            << out;
        Result r{ReadText(files.File(tag + ".json")), ReadText(files.File("mid.json")), ReadText(data.File("gamedata.json")), {}};
        // Events compared without their time.
        std::istringstream lines(ReadText(data.File("analytics.jsonl")));
        // The line is cut at its time, which drops whatever follows as well; a line without a time
        // is kept whole, because substr accepts npos as its length.
        for (std::string line; std::getline(lines, line);) r.events += line.substr(0, line.find(",\"time\":")) + "\n";
        return r;
    };
    const Result a = run("a");
    const Result b = run("b");
    // Missing files read as empty strings and would compare equal, so the runs must first be shown
    // to have produced something.
    ASSERT_FALSE(a.dump.empty());
    ASSERT_FALSE(a.save.empty());
    EXPECT_EQ(a.dump, b.dump);
    EXPECT_EQ(a.mid, b.mid);
    EXPECT_EQ(a.save, b.save);
    EXPECT_EQ(a.events, b.events);
    EXPECT_FALSE(a.events.empty());
}

// The colour-blind look is drawing alone: a game played with it on, switched both ways mid-game,
// moves, matches, scores, saves and reports exactly as the same game with it off.
TEST(HeadlessRun, TheColourBlindLookChangesNothingButTheDrawing) {
    // The dump is kept parsed, not as text, so that its one permitted difference can be evened out
    // before the comparison.
    struct Result {
        JsonValue dump;
        std::string save, events;
    };
    auto run = [](int look) {
        TempDir files, data;
        // `look` sets the starting state. The script switches it twice with frames drawn in
        // between, so each run shows both looks and still ends in the one it began with.
        WriteText(files.File("s.jsonl"),
                  "{\"pref\": {\"key\": \"ColorBlindToggle\", \"int\": " + std::to_string(look) + "}}\n" + R"({"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "TutorialSeen", "int": 1}}
{"press": "PlayButtonPressed"}
{"frames": 30}
{"drag": {"holder": 0, "world": [1.0, 3.0]}}
{"press": "EnableSettingScreen"}
{"press": "ToggleColorBlind"}
{"frames": 3}
{"press": "ToggleColorBlind"}
{"press": "CloseSettingsScreen"}
{"until": "idle", "max": 900}
{"drag": {"holder": 1, "world": [2.5, 3.0]}}
{"until": "idle", "max": 900}
{"drag": {"holder": 2, "world": [3.6, 3.0]}}
{"frames": 20}
{"screenshot": ")" + files.File("shot.png") + R"("}
{"until": "idle", "max": 900}
{"app": "pause"}
)");
        std::string out;
        EXPECT_EQ(RunGrainline("--headless --seed 7 --data-dir " + data.Path() + " --script " + files.File("s.jsonl") + " --dump " +
                                   files.File("d.json"),
                               &out),
                  0)
            << out;
        // Only the picture's existence is checked, as the two looks may draw it differently.
        EXPECT_TRUE(Exists(files.File("shot.png")));
        JsonParseResult parsed = ParseJson(ReadText(files.File("d.json")));
        EXPECT_TRUE(parsed.ok) << parsed.error;
        Result r{parsed.value, ReadText(data.File("gamedata.json")), {}};
        std::istringstream lines(ReadText(data.File("analytics.jsonl")));
        for (std::string line; std::getline(lines, line);) r.events += line.substr(0, line.find(",\"time\":")) + "\n";
        return r;
    };
    Result off = run(0);
    Result on = run(1);
    // Get is dereferenced just below, so both dumps must have the key before the test goes on.
    ASSERT_TRUE(off.dump.Get("colorBlind") && on.dump.Get("colorBlind"));
    EXPECT_FALSE(off.dump.Get("colorBlind")->AsBool());
    EXPECT_TRUE(on.dump.Get("colorBlind")->AsBool());
    // Counts the cells that are not '.', the mark of an empty cell. Without sand on the board the
    // comparison below would hold for two games in which nothing happened.
    int sand = 0;
    for (const JsonValue& row : off.dump.Get("board")->Get("rows")->Items())
        for (char c : row.AsString()) sand += c != '.';
    EXPECT_GT(sand, 500) << "the shapes landed";
    // The look is the one value allowed to differ, so the first dump is given the second's. The
    // written texts then match only if everything else does, key order included.
    off.dump.Set("colorBlind", JsonValue(true));
    EXPECT_EQ(WriteJson(off.dump), WriteJson(on.dump));
    EXPECT_FALSE(off.save.empty());
    EXPECT_EQ(off.save, on.save);
    EXPECT_EQ(off.events, on.events);
}

TEST(HeadlessRun, TheDumpHasEveryPartInItsForm) {
    TempDir data;
    std::string out;
    // Play from the menu, then the board's first second or so.
    WriteText(data.File("s.jsonl"), "{\"pref\": {\"key\": \"TutorialSeen\", \"int\": 1}}\n{\"press\": \"PlayButtonPressed\"}\n{\"frames\": 38}\n");
    ASSERT_EQ(RunGrainline("--headless --data-dir " + data.Path() + " --script " + data.File("s.jsonl") + " --dump " + data.File("d.json"), &out), 0)
        << out;
    const std::string text = ReadText(data.File("d.json"));
    JsonParseResult parsed = ParseJson(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const JsonValue& d = parsed.value;

    std::vector<std::string> keys;
    // Members come in the order of the file, so the comparison fixes the order of the keys as well
    // as their names.
    for (const auto& m : d.Members()) keys.push_back(m.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"frame", "realTime", "gameTime", "timeScale", "board", "fields", "holders",
                                              "labels", "active", "gems", "ads", "colorBlind", "shaking"}));
    // The script asks for 38 frames by itself; the two commands before it account for the other 2.
    EXPECT_EQ(d.Get("frame")->AsInt(), 40);
    EXPECT_FALSE(d.Get("shaking")->AsBool()) << "nothing has cleared yet";
    // At 40 frames the rewarded ad and the banner have loaded; no interstitial is due for minutes.
    std::vector<std::string> adKeys;
    for (const auto& m : d.Get("ads")->Members()) adKeys.push_back(m.first);
    EXPECT_EQ(adKeys, (std::vector<std::string>{"banner", "interstitialReady", "rewardedAvailable", "onScreen"}));
    EXPECT_TRUE(d.Get("ads")->Get("banner")->AsBool());
    EXPECT_FALSE(d.Get("ads")->Get("interstitialReady")->AsBool());
    EXPECT_TRUE(d.Get("ads")->Get("rewardedAvailable")->AsBool());
    // The key stays in the dump and is null while no ad is on screen.
    EXPECT_TRUE(d.Get("ads")->Get("onScreen")->IsNull());
    EXPECT_DOUBLE_EQ(d.Get("timeScale")->AsDouble(), 1.0);

    const auto& rows = d.Get("board")->Get("rows")->Items();
    ASSERT_EQ(rows.size(), 103u);
    // Each row is a string with one character per column, 85 in all, and '.' throughout on a board
    // where nothing has landed.
    for (const JsonValue& row : rows) EXPECT_EQ(row.AsString(), std::string(85, '.'));
    EXPECT_TRUE(d.Get("board")->Get("falling")->IsArray());
    EXPECT_TRUE(d.Get("board")->Get("preview")->IsArray());

    const JsonValue& fields = *d.Get("fields");
    EXPECT_EQ(fields.Get("numRows")->AsInt(), 103);
    EXPECT_EQ(fields.Get("NoRowsMatchLimit")->AsInt(), 2);
    EXPECT_EQ(fields.Get("playerLife")->AsInt(), 2);
    EXPECT_EQ(fields.Get("nextScoreTarget")->AsInt(), 25000);
    // -1 stands for no column, as no bomb has been thrown.
    EXPECT_EQ(fields.Get("bombCol")->AsInt(), -1);
    // Floats are written as their shortest decimal form.
    EXPECT_NE(text.find("\"bombFallSpeed\":0.25,"), std::string::npos);
    EXPECT_NE(text.find("\"timerLimit\":3"), std::string::npos);
    EXPECT_TRUE(fields.Get("adBreakSlideOut")->AsBool());
    EXPECT_FALSE(fields.Get("gameOverFlag")->AsBool());

    const auto& holders = d.Get("holders")->Items();
    // An ASSERT, because the loop and the checks after it index the three holders directly.
    ASSERT_EQ(holders.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        std::vector<std::string> names;
        for (const auto& m : holders[i].Members()) names.push_back(m.first);
        EXPECT_EQ(names, (std::vector<std::string>{"shape", "colorNum", "hasPicture", "shown", "x", "y", "order"}));
        EXPECT_TRUE(holders[i].Get("hasPicture")->AsBool()) << "filled a second after the start";
    }
    // The dump's shortest decimal form reads back as the double nearest 2.105. A float widened to
    // double and written in full would carry extra digits and miss the literal.
    EXPECT_DOUBLE_EQ(holders[1].Get("x")->AsDouble(), 2.105);
    EXPECT_DOUBLE_EQ(holders[1].Get("y")->AsDouble(), -0.775);

    EXPECT_EQ(d.Get("labels")->Get("scoreString")->AsString(), "0");
    EXPECT_TRUE(d.Get("active")->Get("PixelBoard")->AsBool());
    EXPECT_FALSE(d.Get("active")->Get("GameOverScreen")->AsBool());
    EXPECT_EQ(d.Get("gems")->AsInt(), 0);
}

// The short soak (label soak): twenty games with the board's bookkeeping checked after every frame.
TEST(Soak, TwentyBotGamesToGameOverAndBackWithoutAnError) {
    TempDir data;
    // Started through popen here because this test needs the two output streams apart: the summary
    // from the pipe, the game lines from a file.
    const std::string cmd =
        std::string(GRAINLINE_BINARY) + " --headless --bot --check-invariants --games 20 --seed 3 --data-dir " + data.Path();
    // stdout alone: the summary; stderr to a file: one line per game and nothing else.
    const std::string errPath = data.File("bot-stderr.txt");
    FILE* pipe = popen((cmd + " 2>" + errPath).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    // The pipe is read to its end before pclose. A program with more to write than the pipe holds
    // would otherwise wait for a reader while the test waited for it.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = pclose(pipe);
    const std::string err = ReadText(errPath);
    // The exit code means something only if the program ended by itself, so a crash by signal is
    // ruled out first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;

    const auto gameLines = LinesStarting(err, "game ");
    EXPECT_EQ(gameLines.size(), 20u) << err;
    // The empty prefix counts every line of stderr; a total equal to the game lines leaves no room
    // for a warning or an error.
    EXPECT_EQ(LinesStarting(err, "").size(), gameLines.size()) << "only game lines on stderr:\n" << err;

    JsonParseResult summary = ParseJson(out);
    ASSERT_TRUE(summary.ok) << summary.error << "\n" << out;
    const JsonValue& s = summary.value;
    // The keys in their order: tools read the first nine as they always were, the timings after them.
    std::vector<std::string> keys;
    for (const auto& [key, value] : s.Members()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"games", "frames", "simulatedSeconds", "wallSeconds", "framesPerSecond", "scores",
                                              "clears", "maxCombo", "revives", "worstFrameMs", "p99FrameUs", "startupMs"}));
    // Timings depend on the machine, so they are checked only for being above zero and, below, for
    // agreeing with each other.
    EXPECT_GT(s.Get("startupMs")->AsDouble(), 0.0);
    EXPECT_GT(s.Get("p99FrameUs")->AsDouble(), 0.0);
    // Milliseconds are turned into microseconds first: 2.5 ms is 2500. The worst frame cannot be
    // shorter than the 99th percentile, and the 1 microsecond of slack covers rounding in the
    // written numbers.
    EXPECT_GE(s.Get("worstFrameMs")->AsDouble() * 1000.0, s.Get("p99FrameUs")->AsDouble() - 1.0);
    EXPECT_EQ(s.Get("games")->AsInt(), 20);
    EXPECT_EQ(s.Get("scores")->Items().size(), 20u);
    // A simulated second is 30 frames whatever the real speed, so 3000 frames must report 100 s.
    EXPECT_NEAR(s.Get("simulatedSeconds")->AsDouble(), static_cast<double>(s.Get("frames")->AsInt()) / 30.0, 1e-3);
    EXPECT_GT(s.Get("clears")->AsInt(), 0);
    EXPECT_GE(s.Get("maxCombo")->AsInt(), 1);
}

TEST(HeadlessBot, StopsAtItsFrameLimit) {
    TempDir data;
    std::string out;
    // 600 frames are 20 simulated seconds, far too few for 1000 games, so the frame limit is what
    // ends the run. Reaching it is a normal end with exit code 0.
    ASSERT_EQ(RunGrainline("--headless --bot --games 1000 --max-frames 600 --data-dir " + data.Path(), &out), 0) << out;
    const auto start = out.find('{');
    ASSERT_NE(start, std::string::npos) << out;
    // The output may hold other lines, so the summary is taken from its first brace to the end of
    // that line: a brace at 10 and a newline at 60 give 50 characters. With no newline the length
    // is larger than what is left, and substr stops at the end.
    JsonParseResult summary = ParseJson(out.substr(start, out.find('\n', start) - start));
    ASSERT_TRUE(summary.ok) << summary.error << "\n" << out;
    EXPECT_EQ(summary.value.Get("frames")->AsInt(), 600);
    // The summary reports the games played, not the 1000 asked for.
    EXPECT_LT(summary.value.Get("games")->AsInt(), 1000);
}

}  // namespace
