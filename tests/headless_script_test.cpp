// Scripted sessions in the test process: moves by drag and by touch, waits, presses, the app's
// lifecycle, and commands that cannot be carried out.
#include <cmath>

#include "app/SessionInput.h"
#include "services/FixedReachability.h"
#include "services/SqlitePreferenceStore.h"
#include "services/VirtualDateTime.h"
#include "tests/headless_fixture.h"

namespace {

// Run adds the Play press but does not set TutorialPassed, so the guided first game is on and the
// dropped shape matches the saved sand. The three dumps mark the stages: at rest, just after the
// release, and once the board is idle again.
TEST_F(HeadlessScript, AWholeMoveDragsFallsSettlesAndClears) {
    // Colour-0 sand along the floor with a gap in the middle: the tutorial's shapes are all
    // colour 0, so one dropped into the gap joins the two halves from wall to wall.
    WriteSavedSand(4, 30, 55);
    Run(R"(
{"frames": 30}
{"dump": "$DIR/before.json"}
{"drag": {"holder": 0, "world": [2.1, 3.0]}}
{"dump": "$DIR/falling.json"}
{"until": "idle", "max": 900}
{"dump": "$DIR/after.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue before = Dump("before.json");
    const JsonValue falling = Dump("falling.json");
    const JsonValue after = Dump("after.json");

    // Four rows of 85 columns, less the 25 columns from 30 up to 55, give 4 * 60 = 240 grains. The
    // count does not depend on where the sand lies, so 30 frames of settling cannot upset it.
    EXPECT_EQ(Grains(before, '0'), 4 * (85 - 25));
    EXPECT_TRUE(At(Holder(before, 0), "hasPicture").AsBool());
    // The clear below depends on this: a shape of another colour would not join the two halves.
    EXPECT_EQ(At(Holder(before, 0), "colorNum").AsInt(), 0);

    // Released: the holder is empty and the block is on its way down, its grains on the board.
    EXPECT_EQ(At(Holder(falling, 0), "shape").AsInt(), -1);
    EXPECT_FALSE(At(Holder(falling, 0), "hasPicture").AsBool());
    // Each item is a [row, column] pair. The list must not be empty, or the range checks in the
    // loop would pass without testing anything.
    const auto& grains = At(At(falling, "board"), "falling").Items();
    ASSERT_FALSE(grains.empty());
    for (const JsonValue& g : grains) {
        EXPECT_GE(g.Items().at(0).AsInt(), 0);
        EXPECT_LT(g.Items().at(0).AsInt(), 103);
        EXPECT_GE(g.Items().at(1).AsInt(), 0);
        EXPECT_LT(g.Items().at(1).AsInt(), 85);
    }

    // Landed, settled and cleared: points scored and the sand that reached both walls gone.
    EXPECT_TRUE(At(At(after, "board"), "falling").Items().empty());
    EXPECT_FALSE(Flag(after, "isOrganizing"));
    EXPECT_GE(Field(after, "comboCount"), 1);
    EXPECT_GT(Field(after, "score"), 0);
    // The dropped shape added colour-0 grains of its own, so a lower count than the first 240
    // means the clear took away more than the drop brought.
    EXPECT_LT(Grains(after, '0'), Grains(before, '0'));
}

// Spells out as single touch events what the drag command does in one step, so the state can be
// dumped while the finger is still down. The finger keeps id 3 from down to up, and "stay" needs
// no position.
TEST_F(HeadlessScript, TouchesByWorldPointShowThePreviewThenDropTheShape) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 30}
{"touch": "down", "id": 3, "world": [0.705, -0.775]}
{"frames": 1}
{"touch": "move", "id": 3, "world": [2.1, 3.0]}
{"frames": 2}
{"touch": "stay", "id": 3}
{"frames": 1}
{"dump": "$DIR/held.json"}
{"touch": "up", "id": 3, "world": [2.1, 3.0]}
{"frames": 2}
{"dump": "$DIR/released.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue held = Dump("held.json");
    const JsonValue released = Dump("released.json");

    // The index of the holder whose shape is being held; it is -1 again once the finger is up.
    EXPECT_EQ(Field(held, "shapeHolderIndex"), 0);
    EXPECT_FALSE(At(Holder(held, 0), "shown").AsBool()) << "over the board the preview stands in for the holder";
    const auto& preview = At(At(held, "board"), "preview").Items();
    ASSERT_FALSE(preview.empty());
    // Preview items are [x, y] points in world units, unlike the falling grains, which are [row,
    // column] pairs. The small slack on the right edge allows for rounding.
    for (const JsonValue& p : preview) {
        EXPECT_GE(p.Items().at(0).AsDouble(), 0.0);
        EXPECT_LE(p.Items().at(0).AsDouble(), 4.19 + 1e-4);
        EXPECT_GT(p.Items().at(1).AsDouble(), 0.0);
    }

    // On an empty board every mask cell becomes a grain, so the drop has as many as the preview.
    EXPECT_TRUE(At(At(released, "board"), "preview").Items().empty());
    // The dump comes two frames after the release, while the whole shape is still falling. Grains
    // that had landed would have left this list and the sizes would differ.
    EXPECT_EQ(At(At(released, "board"), "falling").Items().size(), preview.size());
    EXPECT_EQ(Field(released, "shapeHolderIndex"), -1);
}

// Run puts its own Play lines just before the first command that runs frames, here "frames", so
// the network command and both prefs come ahead of them. The second script works in the same data
// folder, where TutorialPassed is already 1, and so has to set it back to 0 first.
TEST_F(HeadlessScript, LeadingPrefsAreStoredBeforeTheSceneLoads) {
    // Before the first command that runs frames, even after other commands: the board starts with it.
    Run(R"(
{"network": true}
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "Greeting", "string": "hello"}}
{"frames": 2}
{"dump": "$DIR/d.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_FALSE(Active(Dump("d.json"), "PlayingTutorial"));
    // Read from the live session, so this has to come before the next Run, which replaces it.
    EXPECT_EQ(session->Prefs().GetString("Greeting"), "hello");

    // After frames have run, the board has already started with what was stored before.
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 0}}
{"frames": 2}
{"pref": {"key": "TutorialPassed", "int": 1}}
{"dump": "$DIR/d.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    // The late 1 is stored, but the board took its value when it started and stays in the guided
    // game.
    EXPECT_TRUE(Active(Dump("d.json"), "PlayingTutorial"));
}

TEST_F(HeadlessScript, FramesAndSecondsAdvanceTheVirtualClock) {
    // Without the Play lines no extra frames are added and the counts start at 0. A second is 30
    // frames: 0.1 s runs 3, and the next 1 s brings the total to 33.
    Run(R"(
{"frames": 0}
{"dump": "$DIR/zero.json"}
{"seconds": 0.1}
{"dump": "$DIR/tenth.json"}
{"seconds": 1}
{"dump": "$DIR/second.json"}
)", 1, false);
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_EQ(At(Dump("zero.json"), "frame").AsInt(), 0);
    EXPECT_EQ(At(Dump("tenth.json"), "frame").AsInt(), 3);
    const JsonValue second = Dump("second.json");
    EXPECT_EQ(At(second, "frame").AsInt(), 33);
    EXPECT_NEAR(At(second, "realTime").AsDouble(), 33.0 / 30.0, 1e-9);
}

TEST_F(HeadlessScript, UntilWaitsForAnObjectAndReportsALimitPassed) {
    Run(R"(
{"until": {"active": "GameOverScreen"}, "max": 5}
{"until": {"inactive": "shapeProjection"}, "max": 0}
{"until": {"active": "NoSuchThing"}, "max": 5}
{"until": "idle"}
{"until": "idle", "max": 10}
{"dump": "$DIR/d.json"}
)");
    EXPECT_EQ(errors.str(),
              "script line 2: GameOverScreen is not active after 5 frames\n"
              "script line 4: no scene object is named 'NoSuchThing'\n"
              "script line 5: until needs \"max\": a whole number of frames from 0 to 100000000\n");
    EXPECT_EQ(errorCount, 3);
    // Play took two frames, the failed wait ran its 5, and each wait that was met ran one: a wait
    // is never over before a frame has run.
    EXPECT_EQ(At(Dump("d.json"), "frame").AsInt(), 2 + 5 + 1 + 1);
}

TEST_F(HeadlessScript, PressRestartsFromTheGameOverScreenAndRefusesHiddenButtons) {
    // Sand up to row 95 rests in the top rows as soon as it is loaded: the game is over.
    WriteSavedSand(96, 0, 0);
    // The first restart press comes while the game-over screen is still hidden and must be
    // refused. The same press works once the wait has seen the screen.
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"press": "RestartButtonPressed"}
{"until": {"active": "GameOverScreen"}, "max": 600}
{"dump": "$DIR/over.json"}
{"press": "RestartButtonPressed"}
{"dump": "$DIR/restarted.json"}
{"press": "NoSuchHandler"}
)");
    EXPECT_EQ(errors.str(),
              "script line 3: the button bound to RestartButtonPressed is not shown\n"
              "script line 8: no button is bound to NoSuchHandler\n");
    const JsonValue over = Dump("over.json");
    EXPECT_TRUE(Flag(over, "gameOverFlag"));
    EXPECT_TRUE(Active(over, "RestartBtn"));

    // The press reloads the scene: a new board with nothing on it, the screen gone.
    const JsonValue restarted = Dump("restarted.json");
    EXPECT_FALSE(Flag(restarted, "gameOverFlag"));
    EXPECT_FALSE(Active(restarted, "GameOverScreen"));
    EXPECT_EQ(Grains(restarted, '0'), 0);
    EXPECT_EQ(Field(restarted, "score"), 0);
    // One load at the start and one for the accepted restart; the two refused presses load
    // nothing.
    EXPECT_EQ(session->SceneLoads(), 2);
}

TEST_F(HeadlessScript, CommandsThatCannotBeCarriedOutAreReportedAndTheSessionGoesOn) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line here is valid JSON, since one that did not parse would fail the whole script
    // before any command ran. The limit on seconds follows from the one on frames: at 30 frames a
    // second 3333333 s is 99999990 frames, while 3333334 s would be 100000020, over the 100000000
    // allowed.
    const Case cases[] = {
        {R"({"bogus": 1})", "unknown command 'bogus'"},
        {R"([1, 2])", "a command is a JSON object, not [1,2]"},
        {R"({})", "empty command"},
        {R"({"frames": 2, "seconds": 1})", "more than one command on one line"},
        {R"({"frames": -1})", "frames needs a whole number from 0 to 100000000, not -1"},
        {R"({"frames": 1.5})", "frames needs a whole number from 0 to 100000000, not 1.5"},
        {R"({"frames": 100000001})", "frames needs a whole number from 0 to 100000000, not 100000001"},
        {R"({"frames": 9223372036854775807})", "frames needs a whole number from 0 to 100000000, not 9223372036854775807"},
        {R"({"seconds": "soon"})", "seconds needs a number from 0 to 3333333, not \"soon\""},
        {R"({"seconds": 1e300})", "seconds needs a number from 0 to 3333333, not 1e+300"},
        {R"({"seconds": 3333334})", "seconds needs a number from 0 to 3333333, not 3333334"},
        {R"({"until": "idle", "max": 100000001})", "until needs \"max\": a whole number of frames from 0 to 100000000"},
        {R"({"touch": "up", "id": 9, "world": [1, 1]})", "touch 9 is not down"},
        {R"({"touch": "wiggle", "id": 1})", "unknown touch phase 'wiggle' (down, move, stay, up or cancel)"},
        {R"({"touch": "down", "id": 1})", "touch down needs \"world\": [X, Y] or \"screen\": [PX, PY]"},
        {R"({"touch": "down", "id": -2, "world": [1, 1]})", "touch needs \"id\": a whole number of at least 0"},
        {R"({"drag": {"holder": 3, "world": [1, 1]}})", "drag needs \"holder\": 0, 1 or 2"},
        {R"({"drag": {"holder": 1}})", "drag needs \"world\": [X, Y]"},
        {R"({"press": 4})", "press needs a handler name, not 4"},
        {R"({"key": "F1"})", "key needs \"1\", \"2\", \"3\", \"left\", \"right\", \"space\", \"enter\", \"escape\", \"tab\" or \"shift+tab\", not \"F1\""},
        {R"({"step": {"seconds": 0.03, "taps": ["CloseStats"]}})", "step \"taps\" needs a list of lists of handler names"},
        {R"({"app": "sleep"})", "app needs pause, resume, focus, unfocus, quit or kill, not \"sleep\""},
        {R"({"pref": {"key": "K"}})", "pref needs one of \"int\" and \"string\""},
        {R"({"pref": {"key": "K", "int": 3000000000}})", "pref \"int\" needs a whole number that fits 32 bits"},
        {R"({"network": "yes"})", "network needs true or false, not \"yes\""},
        {R"({"wallclock": "noon"})", "wallclock needs a number of seconds, not \"noon\""},
        {R"({"dump": "/nonexistent-folder/d.json"})", "cannot write the dump to /nonexistent-folder/d.json"},
        {R"({"screenshot": "$DIR/s.png"})", "screenshots are not available in this build"},
    };
    // A huge bad value is echoed as a short prefix with its length, not whole.
    const std::string huge(100000, 'x');
    const std::string hugeLines[] = {
        R"({"app": ")" + huge + R"("})",
        R"({")" + huge + R"(": 1})",
    };
    // Both echoes stop after 60 characters. The app value is shown as JSON text, so its opening
    // quote takes one of them and leaves 59 of the x's, and the two quotes make the length 100002.
    // The command name is shown bare: 60 x's and 100000 bytes.
    const std::string hugeReasons[] = {
        "app needs pause, resume, focus, unfocus, quit or kill, not \"" + huge.substr(0, 59) + "... (100002 bytes)",
        "unknown command '" + huge.substr(0, 60) + "... (100000 bytes)'",
    };
    std::string script, expected;
    int line = 0;
    for (const Case& c : cases) {
        script += std::string(c.line) + "\n";
        expected += "script line " + std::to_string(++line) + ": " + c.reason + "\n";
    }
    for (std::size_t i = 0; i < std::size(hugeLines); ++i) {
        script += hugeLines[i] + "\n";
        expected += "script line " + std::to_string(++line) + ": " + hugeReasons[i] + "\n";
    }
    script += "{\"frames\": 3}\n{\"dump\": \"$DIR/after.json\"}\n";
    Run(script, 1, false);
    // Comparing the whole text also catches a report that is out of order, repeated or unexpected.
    EXPECT_EQ(errors.str(), expected);
    EXPECT_EQ(errorCount, static_cast<int>(std::size(cases) + std::size(hugeLines)));
    // Only the final "frames" command has run any: a refused command must not advance the clock,
    // and no Play lines were added.
    EXPECT_EQ(At(Dump("after.json"), "frame").AsInt(), 3);
}

TEST_F(HeadlessScript, AppNetworkAndWallClockCommandsReachTheSession) {
    // The 30 frames put the game in play before the pause, so there is something to save. The data
    // folder starts without gamedata.json, so the file can only come from this session.
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 30}
{"network": false}
{"wallclock": -3600}
{"app": "unfocus"}
{"app": "focus"}
{"app": "pause"}
{"app": "resume"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_FALSE(session->FixedNetwork()->IsReachable());
    // The command sets an offset in seconds from the clock's own time, here one hour back.
    EXPECT_DOUBLE_EQ(session->VirtualClock()->Offset(), -3600.0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("gamedata.json"))) << "a pause during play saves the game";
}

TEST_F(HeadlessScript, QuitEndsTheSessionAfterTheQuitCallbacks) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 30}
{"app": "quit"}
{"frames": 10}
{"bogus": 1}
)");
    EXPECT_TRUE(quit);
    EXPECT_EQ(errorCount, 0) << "nothing after the quit runs";
    // The session object outlives the quit, so its clock can still be read. Had the later "frames"
    // command run, this would be 42.
    EXPECT_EQ(session->GetEngine().GameClock().FrameCount(), 2 + 30) << "Play, then the 30 frames";
    EXPECT_TRUE(std::filesystem::exists(dir.File("gamedata.json")));
}

TEST(ScriptReading, LinesAreCountedWithBlanksAndABadLineIsNamed) {
    ScriptReadResult good = ParseScript("\n{\"frames\": 1}\n   \n{\"app\": \"quit\"}\r\n");
    ASSERT_TRUE(good.ok) << good.error;
    ASSERT_EQ(good.script.lines.size(), 2u);
    EXPECT_EQ(good.script.lines[0].lineNumber, 2);
    EXPECT_EQ(good.script.lines[1].lineNumber, 4);

    for (const char* bad : {"{\"frames\": 1}\n\n{\"frames\": \n", "{\"frames\": 1}\n\n{\"frames\": 1} {}\n", "{\"frames\": 1}\n\nframes 1\n"}) {
        ScriptReadResult r = ParseScript(bad);
        EXPECT_FALSE(r.ok) << bad;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the error begins with the line number.
        EXPECT_EQ(r.error.rfind("script line 3: ", 0), 0u) << r.error;
    }
}

}  // namespace
