// Score milestones and colour unlocks on the real scene: which screen a score opens, the targets
// and step sizes that follow, the events and stored keys, the statistic and the labels.
#include <gtest/gtest.h>

#include "Scripts/MilestoneProgressBar.h"
#include "engine/Overlays.h"
#include "services/LocalAdService.h"
#include "backends/headless/HeadlessPlatform.h"
#include "platform/DateTime.h"
#include "tests/save_fixture.h"

namespace {

// Tests here write the board's own fields through PixelBoardAccess, run a frame and read what
// followed. A fresh game starts with targets 0 and 25,000 and a step of 25,000, which the tests
// that set no targets rely on.
struct Milestones : GameFixture {
    void SetUp() override {
        Start();
        // The menu's start creates the key in play; the checks store the milestone only where it exists.
        session->Prefs().SetInt("CurrentMilestone", 0);
    }
    // The score reaches `score` and the next frame tick runs the checks.
    void ReachScore(int score) {
        // The score is written straight in, with no clear behind it, so a jump passes through no
        // value in between. One frame then keeps whatever follows down to a single run of the
        // checks.
        PixelBoardAccess::score(*board) = score;
        Frames(1);
    }
    // Gives the name of the animation state the screen is in, "" while it has not slid in.
    // `screen` must name a scene object that carries an Animation, as neither lookup is tested for
    // null.
    std::string Slide(const char* screen) {
        auto* anim = GetScene().Find(screen)->GetComponent<Animation>();
        return anim->CurrentState();
    }
    // These two return copies for reading. A test that wants to move a target assigns through the
    // reference PixelBoardAccess hands out.
    int Prev() { return PixelBoardAccess::prevScoreTarget(*board); }
    int Next() { return PixelBoardAccess::nextScoreTarget(*board); }
    // Counts over the whole recording, not since the last call, so a repeated check of the same
    // number proves that no further cue was played.
    int UnlockedCues() {
        int n = 0;
        for (const auto& cue : session->Recorded()->Cues()) n += cue.clip.find("unlocked") != std::string::npos;
        return n;
    }
};

TEST_F(Milestones, TwentyFiveThousandOpensTheMilestoneScreenAndMovesTheTargets) {
    // One point short of the first target: nothing may open and the target must stay where it is.
    ReachScore(24999);
    EXPECT_EQ(Slide("ScoreReachedScreen"), "");
    EXPECT_FALSE(board->milestoneScreenOn);
    EXPECT_EQ(EventCount("score_milestone"), 0);
    EXPECT_EQ(Next(), 25000);

    // The target just reached becomes the previous one, and the next is that plus the step: 25,000
    // + 25,000 = 50,000.
    ReachScore(25000);
    EXPECT_EQ(Slide("ScoreReachedScreen"), "SlideIn");
    EXPECT_EQ(Slide("ColorUnlockScreen"), "");
    EXPECT_EQ(board->scoreReachedScreenString->text, "25,000");
    EXPECT_EQ(board->MilestoneScoreTargetStat->text, "75.7%");
    EXPECT_EQ(LastEventParam("score_milestone", "score"), "25000");
    EXPECT_EQ(Prev(), 25000);
    EXPECT_EQ(Next(), 50000);
    EXPECT_EQ(PixelBoardAccess::nextScoreTargetInc(*board), 25000);
    EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone"), 25000);
    EXPECT_EQ(UnlockedCues(), 1);
    // The screen holds the game: time stops and the controls are blocked until its continue.
    EXPECT_TRUE(board->milestoneScreenOn);
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
    // The score still stands at 25,000 in these frames, but the target has moved to 50,000, so
    // neither the event nor the cue may come a second time.
    Frames(30);
    EXPECT_EQ(GetScene().Time().TimeScale(), 0.0f);
    EXPECT_EQ(EventCount("score_milestone"), 1);
    EXPECT_EQ(UnlockedCues(), 1);
}

TEST_F(Milestones, FiftyThousandUnlocksYellowInsteadAndTheFirstUnlockStampsTheAdTime) {
    // The targets are placed as if 25,000 had been passed earlier. Left at their starting values,
    // a jump to 50,000 would pass that milestone as well and open its screen too.
    PixelBoardAccess::prevScoreTarget(*board) = 25000;
    PixelBoardAccess::nextScoreTarget(*board) = 50000;
    const std::string stamp = "2020-01-01 00:00:00";
    session->Prefs().SetString("LastAdTime", stamp);

    ReachScore(50000);
    EXPECT_EQ(Slide("ColorUnlockScreen"), "SlideIn");
    EXPECT_EQ(Slide("ScoreReachedScreen"), "") << "the colour screen marks 50,000 alone";
    EXPECT_EQ(EventCount("yellow_unlocked"), 1);
    // The milestone is still logged and the targets still move on, even though the colour screen
    // takes the place of the milestone screen.
    EXPECT_EQ(LastEventParam("score_milestone", "score"), "50000");
    EXPECT_EQ(Prev(), 50000);
    EXPECT_EQ(Next(), 75000);
    EXPECT_TRUE(PixelBoardAccess::fourthColorUnlock(*board));
    // Colours count from zero, so the fourth one, yellow, is entry 3.
    EXPECT_EQ(board->ColorUnlockSand->color, board->pixelColors[3]);
    EXPECT_EQ(board->MilestoneColorUnlockStat->text, "69.9%");
    EXPECT_EQ(session->Prefs().GetInt("first_yellow_unlock"), 1);
    // The new time depends on the clock, so the check asks just that the old stamp is gone and
    // that what replaced it parses as a date.
    EXPECT_NE(session->Prefs().GetString("LastAdTime"), stamp);
    EXPECT_TRUE(GetScene().DateTime().Parse(session->Prefs().GetString("LastAdTime")));
    EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone"), 50000);

    // A later game on the same device shows the screen again, but the ad time stays.
    session.reset();
    Start();
    // The first unlock overwrote the stamp, so it is put back before the second one; otherwise an
    // unchanged value would prove nothing.
    session->Prefs().SetString("LastAdTime", stamp);
    ReachScore(50000);
    EXPECT_EQ(Slide("ColorUnlockScreen"), "SlideIn");
    EXPECT_EQ(session->Prefs().GetString("LastAdTime"), stamp);
}

// The step grows before it is added: at 100,000 it becomes 50,000 and the next target 150,000. In
// the jump to 80,000 the passed target 50,000 becomes the previous one, the next would be 75,000,
// still not above the score, so one more step lifts it to 100,000.
TEST_F(Milestones, StepsGrowWithTheScoreAndAJumpCatchesUp) {
    struct Case {
        const char* name;
        int prev, next, inc;  // the targets before
        int shownColours;     // colour screens already shown in this game, from yellow on
        int score;
        const char* screen;  // the screen that slides in, or ""
        int wantPrev, wantNext, wantInc;
    };
    const Case cases[] = {
        {"100,000 steps up to 50,000", 75000, 100000, 25000, 1, 100000, "ScoreReachedScreen", 100000, 150000, 50000},
        {"a million steps up to 100,000", 950000, 1000000, 50000, 3, 1000000, "ColorUnlockScreen", 1000000, 1100000, 100000},
        {"past a million", 1000000, 1100000, 100000, 4, 1100000, "ScoreReachedScreen", 1100000, 1200000, 100000},
        {"one clear over two targets", 25000, 50000, 25000, 0, 80000, "ColorUnlockScreen", 50000, 100000, 25000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Colour flags and animation states live in the session, so a new one keeps a case from
        // seeing a screen that an earlier case opened.
        session.reset();
        Start();
        PixelBoardAccess::prevScoreTarget(*board) = c.prev;
        PixelBoardAccess::nextScoreTarget(*board) = c.next;
        PixelBoardAccess::nextScoreTargetInc(*board) = c.inc;
        // Turns the count into the four flags in unlock order: 3 marks yellow, pink and cyan as
        // shown and leaves orange pending. Without them a score of 1,100,000 would set off colour
        // unlocks beside the milestone under test.
        PixelBoardAccess::fourthColorUnlock(*board) = c.shownColours >= 1;
        PixelBoardAccess::fifthColorUnlock(*board) = c.shownColours >= 2;
        PixelBoardAccess::sixthColorUnlock(*board) = c.shownColours >= 3;
        PixelBoardAccess::seventhColorUnlock(*board) = c.shownColours >= 4;
        ReachScore(c.score);
        EXPECT_EQ(Slide(c.screen), "SlideIn");
        EXPECT_EQ(Prev(), c.wantPrev);
        EXPECT_EQ(Next(), c.wantNext);
        EXPECT_EQ(PixelBoardAccess::nextScoreTargetInc(*board), c.wantInc);
    }
}

// The milestone due is 25,000, so its own screen opens, while 52,000 also passes yellow's 50,000.
// The previous target is the one that was due, not the highest one below the score.
TEST_F(Milestones, OneClearFrom24000To52000OpensBothScreensInOneFrame) {
    ReachScore(24000);
    ReachScore(52000);
    EXPECT_EQ(Slide("ColorUnlockScreen"), "SlideIn");
    EXPECT_EQ(Slide("ScoreReachedScreen"), "SlideIn");
    EXPECT_EQ(board->scoreReachedScreenString->text, "25,000");
    EXPECT_EQ(Prev(), 25000);
    EXPECT_EQ(Next(), 75000) << "the catch-up lifts 50,000 past 52,000";
    EXPECT_EQ(EventCount("yellow_unlocked"), 1);
    EXPECT_EQ(EventCount("score_milestone"), 1);
    EXPECT_EQ(UnlockedCues(), 2);
}

TEST_F(Milestones, AScoreAcrossSeveralColoursRunsEveryPendingUnlockAtOnce) {
    ReachScore(1000000);
    for (const char* event : {"yellow_unlocked", "pink_unlocked", "cyan_unlocked", "orange_unlocked"}) EXPECT_EQ(EventCount(event), 1) << event;
    // The unlocks run from yellow to orange and share one screen, so the later ones write over the
    // earlier: entry 6 is orange.
    EXPECT_EQ(board->ColorUnlockSand->color, board->pixelColors[6]) << "the last unlock's colour is what shows";
    EXPECT_EQ(board->MilestoneColorUnlockStat->text, "Lest than 1 %");
    // The score stays past the threshold in these frames, so an unlock that did not mark itself as
    // done would be logged again.
    Frames(5);
    EXPECT_EQ(EventCount("orange_unlocked"), 1);
}

TEST_F(Milestones, EachColourUnlocksAtItsOwnScoreAndNotAPointBefore) {
    struct Case {
        const char* event;
        int threshold;
        int shownColours;  // colour screens already shown in this game, from yellow on
    };
    const Case cases[] = {{"yellow_unlocked", 50000, 0}, {"pink_unlocked", 250000, 1}, {"cyan_unlocked", 500000, 2}, {"orange_unlocked", 1000000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        session.reset();
        Start();
        // The seventh flag needs no setting, since orange is the last case and must still be
        // pending there.
        PixelBoardAccess::fourthColorUnlock(*board) = c.shownColours >= 1;
        PixelBoardAccess::fifthColorUnlock(*board) = c.shownColours >= 2;
        PixelBoardAccess::sixthColorUnlock(*board) = c.shownColours >= 3;
        // The milestone targets kept above the score, so that only the colour checks speak.
        PixelBoardAccess::nextScoreTarget(*board) = 2000000;
        // Colours below this one are already marked as shown, so silence here means that this
        // colour's own threshold is not met one point early.
        ReachScore(c.threshold - 1);
        EXPECT_EQ(EventCount(c.event), 0);
        EXPECT_EQ(Slide("ColorUnlockScreen"), "");
        ReachScore(c.threshold);
        EXPECT_EQ(EventCount(c.event), 1);
        EXPECT_EQ(Slide("ColorUnlockScreen"), "SlideIn");
        // With no colours shown the unlock is yellow, entry 3; with three shown it is orange,
        // entry 3 + 3 = 6.
        EXPECT_EQ(board->ColorUnlockSand->color, board->pixelColors[static_cast<std::size_t>(3 + c.shownColours)]);
    }
    // From a fresh game, a score just under pink's unlocks yellow alone.
    session.reset();
    Start();
    ReachScore(249999);
    EXPECT_EQ(EventCount("yellow_unlocked"), 1);
    EXPECT_EQ(EventCount("pink_unlocked"), 0);
}

TEST_F(Milestones, TheStatisticOfPeople) {
    const std::pair<double, const char*> cases[] = {
        {25000, "75.7%"}, {50000, "69.9%"}, {250000, "39.0%"}, {990000, "1.1%"}, {1000000, "Lest than 1 %"}, {5000000, "Lest than 1 %"}};
    // Percentages keep one decimal even when it is zero, as in 39.0%, and from a million the
    // number gives way to a fixed text.
    for (const auto& [score, text] : cases) EXPECT_EQ(board->CalculatePeopleStat(score), text) << score;
}

TEST_F(Milestones, TheBarLabelsFollowTheTargets) {
    auto* bar = board->MilestoneProgressBar->GetComponent<MilestoneProgressBar>();
    EXPECT_EQ(bar->PrevMilestoneText->text, "0");
    EXPECT_EQ(bar->NextMilestoneText->text, "25k");
    PixelBoardAccess::prevScoreTarget(*board) = 950000;
    PixelBoardAccess::nextScoreTarget(*board) = 1000000;
    PixelBoardAccess::nextScoreTargetInc(*board) = 50000;
    // Setting the targets does not touch the labels; this call copies them over.
    board->UpdateProgressBarMilestones();
    EXPECT_EQ(bar->PrevMilestoneText->text, "950k");
    ReachScore(1000000);
    EXPECT_EQ(bar->PrevMilestoneText->text, "950k") << "the bar keeps the old milestones while the screen is up";
    board->UpdateProgressBarMilestones();
    EXPECT_EQ(bar->PrevMilestoneText->text, "1M");
    EXPECT_EQ(bar->NextMilestoneText->text, "1.1M");
}

// One clear that passes 25,000 and 50,000 at once, played out on a loaded board: six one-row bands
// clear one after another (combo 1 to 6), then a region of 48 full rows clears at combo 7, from
// 23,785 to 52,345 points. Both cards open; the game must stay stopped until the last is closed.
struct BothCards : GameFixture {
    void SetUp() override {
        std::string cells;
        for (int r = 0; r < 54; ++r)
            for (int c = 0; c < PixelBoard::numCols; ++c) {
                // Rows 0 to 5 alternate between two colours so that each stays a band of its own
                // and raises the combo by one. Rows 6 to 53 share a third colour and clear as one
                // region.
                const int colour = r < 6 ? r % 2 : 2;
                cells += (cells.empty() ? "" : ",") + std::string("{\"row\":") + std::to_string(r) + ",\"col\":" + std::to_string(c) +
                         ",\"state\":\"Occupied\",\"colorNum\":" + std::to_string(colour) + "}";
            }
        WriteSave("{\"score\":22000,\"playerLife\":2,\"fourthColorUnlocked\":false,\"fifthColorUnlocked\":false,"
                  "\"sixthColorUnlocked\":false,\"seventhColorUnlocked\":false,\"nextScoreTargetG\":25000,\"cells\":[" +
                  cells + "]}");
        Start();
        session->Ads().SetFill(true, true);
        // Stops at the first frame with both cards open. The limit of 600 frames turns a clear
        // that never comes into a failed check instead of an endless loop.
        for (int n = 0; n < 600 && !(Open(board->ColorUnlockScreen) && Open(board->ScoreReachedScreen)); ++n) Frames(1);
        ASSERT_TRUE(Open(board->ColorUnlockScreen) && Open(board->ScoreReachedScreen));
        // The sum fits 85 points a row times the combo: 22,000 + 85 x (1 + 2 + 3 + 4 + 5 + 6) =
        // 23,785, then 48 x 85 x 7 = 28,560 more.
        ASSERT_EQ(board->GetCurrentScore(), 52345);
        ASSERT_EQ(PixelBoardAccess::comboCount(*board), 7);
    }
    bool Open(SceneObject* card) { return card && GetScene().Overlays().IsOpen(*card); }
    double GameTime() { return session->GetEngine().GameClock().GameTime(); }
    int Gems() { return session->Prefs().GetInt("Gems"); }
};

TEST_F(BothCards, TheGameStaysStoppedUntilTheLastCardIsClosed) {
    ASSERT_EQ(GetScene().Overlays().Top(), board->ScoreReachedScreen) << "the milestone card opens over the colour card";
    const int gemsBefore = Gems();
    canvas->ScoreReachedScreenContinueButton();
    // Gives the closed card time to leave before game time is read, so that the reading below
    // belongs to the colour card alone.
    Frames(60);
    EXPECT_TRUE(Open(board->ColorUnlockScreen));
    const double stoppedAt = GameTime();
    Frames(30);
    EXPECT_EQ(GameTime(), stoppedAt) << "game time runs under the colour card";
    EXPECT_EQ(GetScene().Time().TimeScale(), 0.0f);
    EXPECT_TRUE(board->milestoneScreenOn);
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));

    // A game over that comes meanwhile opens nothing under the card, whose Continue is all a tap reaches.
    for (int n = 0; n < 40 && !session->Ads().IsRewardedAvailable(); ++n) Frames(1);
    // With a rewarded ad at hand, a revive offer that stays away is held back by the card and not
    // by the lack of an ad.
    ASSERT_TRUE(session->Ads().IsRewardedAvailable());
    PixelBoardAccess::gameOverFlag(*board) = true;
    Frames(200);
    EXPECT_FALSE(IsShown(GetScene(), "ReviveScreen")) << "the revive offer opened under the colour card";
    EXPECT_FALSE(IsShown(GetScene(), "GameOverScreen"));
    // Opening the offer takes a life, as the count of 1 after the last Continue shows, so 2 here
    // means it has not begun unseen.
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 2);

    canvas->ColorUnlockScreenContinueButton();
    EXPECT_EQ(Gems(), gemsBefore + 2 * rules::kMilestoneGems) << "each card pays once";
    // The gems are in at once, but time, controls and the held offer are checked after a frame has
    // run.
    Frames(1);
    EXPECT_EQ(GetScene().Time().TimeScale(), 1.0f);
    EXPECT_FALSE(board->milestoneScreenOn);
    EXPECT_FALSE(GetScene().Overlays().Covers());
    EXPECT_TRUE(IsShown(GetScene(), "ReviveScreen")) << "the offer opens once the board is uncovered";
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 1);
    Frames(30);
    EXPECT_GT(GameTime(), stoppedAt);
}

// These labels use a capital K, unlike the bar's "25k". Values under 1,000 stay plain, and
// decimals appear just as far as needed: 1,050,000 gives 1.05M and 1,000,000 gives 1M.
TEST(MenuMilestone, ShortLabels) {
    const std::pair<int, const char*> cases[] = {{0, "0"},        {999, "999"},          {25000, "25K"},      {150000, "150K"},
                                                 {1000000, "1M"}, {1050000, "1.05M"},    {99900000, "99.9M"}, {125000000, "125M"},
                                                 {125400000, "125.4M"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Canvas::MenuMilestoneText(value), text) << value;
}

}  // namespace
