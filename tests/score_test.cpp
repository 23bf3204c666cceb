// The score display on the real scene: the count-up of the score and high-score labels, the stored
// high score, and the popup with its combo line and praise.
#include <gtest/gtest.h>

#include <set>

#include "tests/save_fixture.h"

namespace {

// Runs a whole game session frame by frame and reads the score labels, the stored preference and
// the popup straight from the scene. ScoreDisplay tests plant a shown and a target score in the
// board, start the count and step through it at about 30 frames to its second. Popup tests call
// the canvas directly with points, height, colour and combo. Board and canvas pointers belong to
// the current session, so a restart means looking them up again.
struct ScoreDisplay : GameFixture {
    // The board started and its own start-up count-up over.
    void StartWithHighScore(int stored) {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        // Both preferences go in before the 40 frames run, so the start of the scene finds them;
        // the frames then outlast a one-second count.
        session->Prefs().SetInt("TutorialPassed", 1);
        session->Prefs().SetInt("HighScore", stored);
        session->RunFrames(40);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        canvas = FindComponent<Canvas>(GetScene(), "InGameCanvas");
        ASSERT_NE(board, nullptr);
    }
    const std::string& ScoreText() { return board->scoreString->text; }
    const std::string& HighText() { return board->highscoreString->text; }
    // The two scores must be in place before UpdateScoreOnUI starts the count. No frame runs in
    // here, so a test can look at the very first state.
    void CountUp(int from, int to) {
        PixelBoardAccess::tempScoreInt(*board) = from;
        PixelBoardAccess::score(*board) = to;
        PixelBoardAccess::UpdateScoreOnUI(*board);
    }
};

TEST_F(ScoreDisplay, BeatingTheStoredBestMovesBothLabelsTogetherAndStoresAtTheEnd) {
    StartWithHighScore(10000);
    EXPECT_EQ(HighText(), "10,000");
    CountUp(9000, 12000);
    // The target beats the stored 10,000, so the high-score label leaves it and joins the count
    // from 9,000: for about the first third of the way it shows less than the old best.
    bool sawBelowBest = false;
    int previous = 9000;
    for (int frame = 0; frame < 30; ++frame) {
        const int shown = PixelBoardAccess::tempScoreInt(*board);
        EXPECT_EQ(ScoreText(), HighText()) << frame;
        EXPECT_GE(shown, previous);
        sawBelowBest = sawBelowBest || shown < 10000;
        previous = shown;
        EXPECT_EQ(session->Prefs().GetInt("HighScore"), 10000) << "stored only at the end";
        Frames(1);
    }
    // The loop ran 30 frames but last looked after 29; two more carry the count past its end.
    Frames(2);
    EXPECT_TRUE(sawBelowBest);
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 12000);
    EXPECT_EQ(ScoreText(), "12,000");
    EXPECT_EQ(HighText(), "12,000");
    EXPECT_EQ(PixelBoardAccess::tempScoreInt(*board), 12000);
}

TEST_F(ScoreDisplay, BelowTheStoredBestOnlyTheScoreLabelMoves) {
    StartWithHighScore(20000);
    CountUp(9000, 12000);
    for (int frame = 0; frame < 33; ++frame) {
        EXPECT_EQ(HighText(), "20,000");
        Frames(1);
    }
    EXPECT_EQ(ScoreText(), "12,000");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 20000);
}

TEST_F(ScoreDisplay, ARestoredScoreCountsUpFromZeroAtStart) {
    WriteSave(kExampleSave);
    Start(1);
    EXPECT_LT(PixelBoardAccess::tempScoreInt(*board), 1234);
    Frames(32);
    EXPECT_EQ(ScoreText(), "1,234");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 1234);
}

TEST_F(ScoreDisplay, EachStepShowsTheNearestWholeNumber) {
    // One point to count: the label turns to 1 once the count is past half of its second, not only
    // when the second ends.
    StartWithHighScore(0);
    CountUp(0, 1);
    Frames(5);
    EXPECT_EQ(ScoreText(), "0");
    // Twenty frames make about 0.67 of the second: rounding gives 1 where cutting off the fraction
    // would still give 0. After five, 0.17 rounds to 0.
    Frames(15);
    EXPECT_EQ(PixelBoardAccess::tempScoreInt(*board), 1);
    EXPECT_EQ(ScoreText(), "1");
}

TEST_F(ScoreDisplay, ACountUpDoesNotEndWhileGameTimeStands) {
    StartWithHighScore(0);
    CountUp(0, 5000);
    Frames(5);
    board->milestoneScreenOn = true;  // keeps the time scale at 0 as an unlock screen does
    GetScene().Time().SetTimeScale(0.0f);
    // Its second of game time does not pass, so the end (and the store) waits.
    Frames(60);
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 0);
    board->milestoneScreenOn = false;
    GetScene().Time().SetTimeScale(1.0f);
    // About 25 frames of the second were left when time stopped, so 40 are enough to finish it.
    Frames(40);
    EXPECT_EQ(ScoreText(), "5,000");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 5000);
}

struct Popup : GameFixture {
    SceneObject* holder = nullptr;
    void SetUp() override {
        Start();
        holder = GetScene().Find("ScoreIncHolder");
        ASSERT_NE(holder, nullptr);
    }
    std::string Text(const char* name) { return GetScene().Find(name)->GetComponent<TextLabel>()->text; }
};

TEST_F(Popup, RisesFromTheHeightOfTheClearWithThePoints) {
    const Color blue = board->pixelColors[1];
    canvas->StartScoreIncrementAnim(0, 0.0f, blue, 1);
    EXPECT_EQ(holder->LocalPosition().xy(), (Vector2{0.0f, -420.0f}));
    EXPECT_EQ(Text("scoreIncrement"), "+ 0");
    EXPECT_EQ(GetScene().Find("scoreIncrement")->GetComponent<TextLabel>()->color, blue);
    EXPECT_EQ(Text("comboCountTxt"), "");
    EXPECT_EQ(Text("ComboPraiseTxt"), "");
    Frames(1);
    EXPECT_EQ(holder->GetComponent<Animation>()->CurrentState(), "Start");

    // A height of 0 gave y -420 and 1 gives 480; this call also has to replace the points of the
    // first.
    canvas->StartScoreIncrementAnim(35, 1.0f, blue, 1);
    EXPECT_EQ(holder->LocalPosition().xy(), (Vector2{0.0f, 480.0f}));
    EXPECT_EQ(Text("scoreIncrement"), "+ 35");
}

TEST_F(Popup, ComboLineAndPraiseOnEveryThirdStep) {
    const std::set<std::string> words{"wow", "great", "excellent", "amazing", "good",
                                      "awesome", "superb", "fantastic", "wonderful", "well done"};
    struct Case {
        int combo;
        bool praise;
    };
    // The order matters: 4 after 3 and 1 after 9 check that an old praise is cleared, and 1 also
    // that the combo line is.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{4, false}, Case{5, false}, Case{6, true}, Case{9, true}, Case{1, false}}) {
        canvas->StartScoreIncrementAnim(100, 0.5f, kWhite, c.combo);
        EXPECT_EQ(Text("comboCountTxt"), c.combo > 1 ? "组合 " + std::to_string(c.combo) : "") << c.combo;
        if (c.praise) {
            EXPECT_EQ(words.count(Text("ComboPraiseTxt")), 1u) << c.combo << " " << Text("ComboPraiseTxt");
        } else {
            EXPECT_EQ(Text("ComboPraiseTxt"), "") << c.combo;
        }
    }
}

TEST_F(Popup, PraiseNeverRepeatsTheWordBeforeIt) {
    std::string before;
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        canvas->StartScoreIncrementAnim(10, 0.2f, kWhite, 3);
        const std::string word = Text("ComboPraiseTxt");
        EXPECT_NE(word, before) << i;
        seen.insert(word);
        before = word;
    }
    // With 300 draws, a word still missing here is almost surely one that cannot be drawn.
    EXPECT_EQ(seen.size(), 10u);
}

TEST(PopupFirstPraise, IsNeverTheFirstWord) {
    for (unsigned long long seed = 1; seed <= 12; ++seed) {
        // Only the first praise of a session is in question, so each seed gets a new session and
        // folder. The folder is declared first and so outlives the session.
        TempDir dir;
        auto session = StartSession(dir.Path(), seed);
        session->RunFrames(1);
        auto* canvas = FindComponent<Canvas>(session->GetEngine(), "InGameCanvas");
        canvas->StartScoreIncrementAnim(10, 0.2f, kWhite, 3);
        EXPECT_NE(session->GetEngine().Find("ComboPraiseTxt")->GetComponent<TextLabel>()->text, "wow") << seed;
    }
}

}  // namespace
