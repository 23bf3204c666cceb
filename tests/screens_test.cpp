// The screen flow on the real scene: the menu, Play, the opening tutorial and its 6-second
// continue, help, restart and home by scene reload, the milestone continues with their gems,
// the 3:4 layout, and what the headless contract shows of it all.
#include "Scripts/Gems.h"
#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/PixelBoardAccess.h"
#include "backends/headless/HeadlessPlatform.h"
#include "engine/UiLayout.h"
#include "tests/headless_fixture.h"
#include "tests/save_fixture.h"

namespace {

// Plays the game through its buttons and checks which screens, flags and preferences each step
// leaves behind. The HeadlessScript tests hand Run a script of JSON commands, then read the dumps
// it wrote and ask the session about logs, events and preferences; what one Run saves, the next
// one finds. MilestoneContinue and Layout call the canvas themselves and step the frames. Log
// texts are counted by exact match, which tells a step done once from one repeated or left out.
int Count(const std::vector<LogEntry>& entries, const std::string& text) {
    int n = 0;
    for (const auto& e : entries) n += e.text == text;
    return n;
}

TEST_F(HeadlessScript, AFirstLaunchGoesFromTheMenuThroughTheTutorialIntoPlay) {
    Run(R"(
{"dump": "$DIR/loaded.json"}
{"frames": 1}
{"dump": "$DIR/menu.json"}
{"press": "PlayButtonPressed"}
{"dump": "$DIR/tutorial.json"}
{"seconds": 5.8}
{"press": "TutorialContinueButton"}
{"dump": "$DIR/early.json"}
{"seconds": 0.3}
{"press": "TutorialContinueButton"}
{"frames": 1}
{"dump": "$DIR/play.json"}
)",
        1, false);
    // The continue button cannot be pressed before its 6 seconds of real time are up.
    EXPECT_EQ(errors.str(), "script line 8: the button bound to TutorialContinueButton is not shown\n");
    const JsonValue menu = Dump("menu.json");
    EXPECT_TRUE(Active(menu, "MainMenuCanvas"));
    EXPECT_FALSE(Active(menu, "PixelBoard"));
    EXPECT_FALSE(Active(menu, "HelpBtn"));
    // Parked below the screen, the sliding screens are not shown, not even before the first frame.
    for (const char* parked : {"ColorUnlockScreen", "ScoreReachedScreen", "AdBreakScreen", "ScoreReachedContinueBtn"}) {
        EXPECT_FALSE(Active(Dump("loaded.json"), parked)) << parked;
        EXPECT_FALSE(Active(menu, parked)) << parked;
    }
    EXPECT_EQ(At(At(menu, "labels"), "MenuCurrentMilestoneTxt").AsString(), "0");

    const JsonValue tutorial = Dump("tutorial.json");
    EXPECT_FALSE(Active(tutorial, "MainMenuCanvas"));
    EXPECT_TRUE(Active(tutorial, "TutorialObject"));
    EXPECT_FALSE(Active(tutorial, "TutorialContinueBtn"));
    EXPECT_FALSE(Active(tutorial, "PixelBoard")) << "play waits for the tutorial's continue";
    EXPECT_FALSE(Active(Dump("early.json"), "TutorialContinueBtn"));

    const JsonValue play = Dump("play.json");
    EXPECT_FALSE(Active(play, "TutorialObject"));
    EXPECT_TRUE(Active(play, "PixelBoard"));
    EXPECT_TRUE(Active(play, "GemHolder"));
    EXPECT_TRUE(Active(play, "Normal_MilestoneProgressBar"));
    // The default of -1 tells a preference that was never written from one written as 0, which
    // matters for the two checked next.
    EXPECT_EQ(session->Prefs().GetInt("TutorialSeen", -1), 1);
    EXPECT_EQ(session->Prefs().GetInt("RestartFlag", -1), 0);
    EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone", -1), 0);
    EXPECT_EQ(Count(session->GetEngine().Logs().Entries(), "Flag Initialized"), 1);
    EXPECT_EQ(session->Analytics().Events().front().name, "Start");

    // A later start: Play goes straight to the board, and the flag is not created again.
    Run(R"(
{"press": "PlayButtonPressed"}
{"dump": "$DIR/again.json"}
)",
        1, false);
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_TRUE(Active(Dump("again.json"), "PixelBoard"));
    EXPECT_FALSE(Active(Dump("again.json"), "TutorialObject"));
    // This session's log starts empty, so 0 means that this launch found the flag made by the
    // first.
    EXPECT_EQ(Count(session->GetEngine().Logs().Entries(), "Flag Initialized"), 0);
}

TEST_F(HeadlessScript, HelpHoldsTheBoardUntilContinueRestoresEverything) {
    // No frames are asked for between a press and its dump, so the buttons must switch the objects
    // at once.
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 30}
{"press": "HelpButton"}
{"dump": "$DIR/help.json"}
{"press": "TutorialContinueButton"}
{"dump": "$DIR/back.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue help = Dump("help.json");
    EXPECT_TRUE(Active(help, "TutorialObject"));
    EXPECT_TRUE(Active(help, "TutorialContinueBtn")) << "help's continue shows at once";
    EXPECT_TRUE(Flag(help, "BlockControlsFlag"));
    for (const char* hidden : {"GameScore", "Normal_MilestoneProgressBar", "HelpBtn", "GemHolder", "GameHighscoreHolder", "BuyBombBtn",
                               "GemAwardBtnHolder", "SettingsBtn"})
        EXPECT_FALSE(Active(help, hidden)) << hidden;
    const JsonValue back = Dump("back.json");
    EXPECT_FALSE(Active(back, "TutorialObject"));
    EXPECT_FALSE(Flag(back, "BlockControlsFlag"));
    for (const char* shown : {"GameScore", "Normal_MilestoneProgressBar", "HelpBtn", "GemHolder", "GameHighscoreHolder", "BuyBombBtn",
                              "GemAwardBtnHolder", "SettingsBtn"})
        EXPECT_TRUE(Active(back, shown)) << shown;
}

TEST_F(HeadlessScript, RestartSkipsTheMenuAndHomeReturnsToIt) {
    // Sand up to row 95 rests in the top rows as soon as it is loaded: the game is over.
    WriteSavedSand(96, 0, 0);
    Run(R"(
{"until": {"active": "GameOverScreen"}, "max": 200}
{"press": "RestartButtonPressed"}
{"frames": 1}
{"dump": "$DIR/restarted.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue restarted = Dump("restarted.json");
    EXPECT_FALSE(Active(restarted, "MainMenuCanvas"));
    EXPECT_TRUE(Active(restarted, "PixelBoard"));
    // One load at the start and one by the restart button. The analytics belong to the session, so
    // the first load's events are still there to be counted below.
    EXPECT_EQ(session->SceneLoads(), 2);
    EXPECT_EQ(session->Prefs().GetInt("RestartFlag"), 0);
    EXPECT_EQ(Count(session->GetEngine().Logs().Entries(), "Restart"), 1);
    int starts = 0;
    for (const auto& e : session->Analytics().Events()) starts += e.name == "Start";
    EXPECT_EQ(starts, 2) << "Play's event again after the reload";

    WriteSavedSand(96, 0, 0);
    Run(R"(
{"until": {"active": "GameOverScreen"}, "max": 200}
{"press": "GameOverHomeButton"}
{"frames": 1}
{"dump": "$DIR/home.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue home = Dump("home.json");
    EXPECT_TRUE(Active(home, "MainMenuCanvas"));
    EXPECT_FALSE(Active(home, "PixelBoard"));
    EXPECT_FALSE(Active(home, "GameOverScreen"));
    EXPECT_EQ(Count(session->GetEngine().Logs().Entries(), "Restart"), 0);
}

TEST_F(HeadlessScript, AWaitIsNeverOverBeforeTheSceneHasRun) {
    WriteSavedSand(3, 0, 40);
    // A scene that has not run yet could look idle, so the wait must run frames before it may end:
    // the dump has to show frame 3 or later, with the saved grains in place.
    Run(R"(
{"until": "idle", "max": 5}
{"dump": "$DIR/d.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue d = Dump("d.json");
    EXPECT_GE(At(d, "frame").AsInt(), 3);
    EXPECT_EQ(Grains(d, '0'), 3 * 45) << "the saved game has been loaded";
}

// A test may drop the session and call SetUp again, which renews gems along with board and canvas.
struct MilestoneContinue : GameFixture {
    Gems* gems = nullptr;
    void SetUp() override {
        Start();
        gems = canvas->GemHolder.Object()->GetComponent<Gems>();
        ASSERT_NE(gems, nullptr);
    }
};

TEST_F(MilestoneContinue, PaysTenGemsOnceAndMovesTheBarOn) {
    // The 5 is stored first, then picked up by a new session. Between the reset and SetUp the old
    // gems, board and canvas pointers must not be used.
    session->Prefs().SetInt("Gems", 5);
    session.reset();
    SetUp();
    EXPECT_EQ(gems->GetGemsCount(), 5);
    // The score is planted without a clear; the next frame has to notice that 25,000 reaches the
    // first milestone.
    PixelBoardAccess::score(*board) = 25000;
    Frames(1);
    ASSERT_TRUE(board->milestoneScreenOn);
    Frames(20);  // the screen slides in on real time while the game stands still
    canvas->ScoreReachedScreenContinueButton();
    Frames(1);
    canvas->ScoreReachedScreenContinueButton();  // a second tap while it slides away
    // 5 + 10 = 15, so the second tap pays nothing. The count and the preference change at once,
    // while the label shows 5 until its animation gets there.
    EXPECT_EQ(gems->GetGemsCount(), 15);
    EXPECT_EQ(session->Prefs().GetInt("Gems"), 15);
    EXPECT_FALSE(board->milestoneScreenOn);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_EQ(GetScene().Time().TimeScale(), 1.0f);
    auto* bar = board->MilestoneProgressBar->GetComponent<MilestoneProgressBar>();
    EXPECT_EQ(bar->PrevMilestoneText->text, "25k");
    EXPECT_EQ(bar->NextMilestoneText->text, "50k");
    EXPECT_EQ(LogCount("Interstitial not ready!!"), 1) << "one ad asked for";

    // "+ 10" at once, then after two seconds the label counts 6 ... 15, a ting for each.
    const TextLabel& amount = *GetScene().Find("GemsRecieveAnimCount")->GetComponent<TextLabel>();
    const TextLabel& label = *GetScene().Find("GemCountTxt")->GetComponent<TextLabel>();
    EXPECT_EQ(amount.text, "+ 10");
    // 54 frames are about 1.8 seconds, short of the two-second delay. The next 30 bring it to
    // about 2.8, time for all ten steps from 6 to 15.
    Frames(54);
    EXPECT_EQ(label.text, "5");
    Frames(30);
    EXPECT_EQ(label.text, "15");
    int tings = 0;
    for (const auto& cue : session->Recorded()->Cues()) tings += cue.clip.find("metallic") != std::string::npos;
    EXPECT_EQ(tings, 10);
}

// Does not build on GameFixture, because each case has to create its session on a screen of its
// own size.
struct Layout : ::testing::Test {
    TempDir dir;
};

TEST_F(Layout, ThreeByFourScreensGetTheTabletLayout) {
    struct Case {
        int w, h;
        bool tablet;
    };
    // Width over height decides: 1536/2048 is 0.75 and 1080/1350 is 0.8, both tablets, while 0.65
    // and 0.85 on either side are not. Nor is 2048x1536, a 3:4 screen turned on its side.
    const Case cases[] = {{1536, 2048, true}, {1080, 1350, true},  {1080, 1920, false}, {1080, 2340, false},
                          {1300, 2000, false}, {1700, 2000, false}, {2048, 1536, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        TempDir data;
        // The game lays itself out in its frame on that screen (the whole of it when 9:16 or 3:4).
        const FrameSize frame = GameFrameFor(c.w, c.h);
        // The config takes only the address of the screen, so the screen must outlive the session.
        // Locals go in reverse order, which ends the session before its screen and folder.
        FixedScreen screen(frame.width, frame.height);
        SessionConfig config;
        config.dataDir = data.Path();
        config.screen = &screen;
        std::string error;
        auto session = GameSession::Create(config, &error);
        ASSERT_TRUE(session) << error;
        session->LoadScene();
        Scene& scene = session->GetEngine();
        // These are the positions as loaded, taken before the first frame because the layout moves
        // the objects from then on.
        const Vector3 bombAt = scene.Find("BuyBombBtn")->LocalPosition();
        const Vector3 throwAt = scene.Find("BombThrowScreen")->LocalPosition();
        const Vector3 stepsAt = scene.Find("Instructions")->LocalPosition();
        const Vector3 titleAt = scene.Find("Title")->LocalPosition();
        session->Prefs().SetInt("TutorialPassed", 1);
        session->RunFrames(1);
        auto* canvas = FindComponent<Canvas>(scene, "InGameCanvas");
        canvas->PlayButtonPressed();  // the tutorial shows, and lays itself out
        canvas->TutorialContinueButton();
        session->RunFrames(1);
        auto* board = FindComponent<PixelBoard>(scene, "PixelBoard");
        EXPECT_EQ(board->MilestoneProgressBar, c.tablet ? board->IPAD_MilestoneProgressBar : board->Normal_MilestoneProgressBar);
        EXPECT_EQ(canvas->MilestoneBar, board->MilestoneProgressBar);
        EXPECT_TRUE(board->MilestoneProgressBar->ActiveInHierarchy());
        // Switches each tablet offset on or off: with 1 the bomb button ends 60 lower and the
        // title 48 higher, with 0 both stay where they were loaded.
        const float d = c.tablet ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(scene.Find("BuyBombBtn")->LocalPosition().y, bombAt.y - 60 * d);
        EXPECT_FLOAT_EQ(scene.Find("GemAwardBtnHolder")->LocalPosition().y, bombAt.y - 60 * d);
        EXPECT_FLOAT_EQ(scene.Find("BombThrowScreen")->LocalPosition().y, throwAt.y - 135 * d);
        EXPECT_FLOAT_EQ(scene.Find("Instructions")->LocalPosition().y, stepsAt.y - 140 * d);
        EXPECT_FLOAT_EQ(scene.Find("Title")->LocalPosition().y, titleAt.y + 48 * d);
        // Whatever the layout, the bomb and gem buttons end on the toolbar's row (clear of the banner
        // strip under it), and the bar in use lies above the board's top row.
        EXPECT_FLOAT_EQ(scene.Find("BuyBombBtn")->LocalPosition().y, scene.Find("HelpBtn")->LocalPosition().y);
        EXPECT_FLOAT_EQ(scene.Find("GemAwardBtnHolder")->LocalPosition().y, scene.Find("HelpBtn")->LocalPosition().y);
        // The bar is placed on a 1080 x 1920 canvas and the cells in the camera's world; both are
        // turned into screen positions so that they can be compared.
        const CanvasFit fit = CanvasFit::Of({1080, 1920}, static_cast<float>(frame.width), static_cast<float>(frame.height));
        const float barBottom = fit.ToScreen({0, board->MilestoneProgressBar->LocalPosition().y - 14}).y;
        const float topRow = scene.MainCamera()->WorldToScreen(board->CellCoordinates()[PixelBoard::numRows - 1][0]).y;
        // Screen y grows downward, so the bar above has the smaller value; its lower edge must
        // clear the top row by more than 5.
        EXPECT_LT(barBottom, topRow - 5.0f) << "the bar covers the board's top rows";
        const auto& log = session->GetEngine().Logs().Entries();
        const std::string size = "W = " + std::to_string(frame.width) + ",  H = " + std::to_string(frame.height);
        EXPECT_EQ(Count(log, size), 2) << "the board and the tutorial each test the screen once";
        EXPECT_EQ(Count(log, "This device has an iPad-like 3:4 display ratio."), c.tablet ? 2 : 0);
    }
}

}  // namespace
