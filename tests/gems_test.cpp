// Gems: the stored count, the counter on screen both ways, the purchase of a bomb with its throw
// screen, the refund of a bomb bought and never thrown, and the gem-reward button.
#include <climits>
#include <string>
#include <vector>

#include "Scripts/Canvas.h"
#include "Scripts/Gems.h"
#include "Scripts/Settings.h"
#include "Scripts/Sounds.h"
#include "app/SessionInput.h"
#include "backends/headless/HeadlessPlatform.h"
#include "platform/Preferences.h"
#include "services/JsonlAnalytics.h"
#include "tests/sand_fixture.h"

namespace {

// Drives the gem purse, the bomb purchase and the throw, and reads the results back from the
// label, the stored "Gems" value, the recorded cues, the log and the analytics events. A change of
// gems is stored at once while the label follows over later frames, so a test settles the label
// with HaveGems, acts, then steps frames before it looks at the label. The helpers go through
// `board` on each call, so a test that reloads the scene must point `board` at the new one first.
struct GemPurse : SandBoard {
    Gems& Purse() { return *board->InGameCanvas.Object()->GetComponent<Canvas>()->GemHolder.get(); }
    Canvas& Screens() { return *board->InGameCanvas.Object()->GetComponent<Canvas>(); }
    std::string Label() { return Purse().gemsCountUI->text; }
    // Sets the count as a reward would and lets the label settle on it.
    void HaveGems(int n) {
        // IncrementGems takes a change, not a total: with 5 gems held and n = 80 it is given 75.
        Purse().IncrementGems(n - Purse().GetGemsCount());
        // Gives up after 1800 frames, a minute of game time, so a label that never gets there
        // fails the check below instead of hanging the test.
        for (int i = 0; i < 30 * 60 && Label() != std::to_string(n); ++i) Frames(1);
        ASSERT_EQ(Label(), std::to_string(n));
        // Settling makes its own ting or spend cues and log lines. They are dropped so that Cues
        // and LogCount see only what the test does next; analytics events are not cleared.
        session->Recorded()->ClearCues();
        session->GetEngine().Logs().Clear();
    }
    int Cues(const std::string& object, const std::string& clip = "") {
        int n = 0;
        // An empty `clip` matches whatever clip the object played; otherwise both names must
        // match.
        for (const auto& cue : session->Recorded()->Cues()) n += cue.object == object && (clip.empty() || cue.clip == clip);
        return n;
    }
    int LogCount(const std::string& text) {
        int n = 0;
        for (const auto& e : GetScene().Log().Entries()) n += e.text == text;
        return n;
    }
    int Events(const std::string& name) {
        int n = 0;
        for (const auto& e : session->Analytics().Events()) n += e.name == name;
        return n;
    }
    // The label's distinct values, frame by frame, for `frames` frames.
    std::vector<std::string> LabelOver(int frames, std::vector<double>* when = nullptr, std::vector<std::string> seen = {}) {
        // A caller may pass values it has already seen. The present label is added only if it
        // differs from the last of them, which keeps a value that appeared in a frame run between
        // the two calls and avoids a duplicate.
        if (seen.empty() || seen.back() != Label()) {
            seen.push_back(Label());
            if (when) when->push_back(GetScene().Time().GameTime());
        }
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (Label() != seen.back()) {
                seen.push_back(Label());
                // Times are pushed in step with values, so when[i] belongs to seen[i] only if the
                // caller passes both vectors in with the same length.
                if (when) when->push_back(GetScene().Time().GameTime());
            }
        }
        return seen;
    }
    bool Bought() { return PixelBoardAccess::bombBought(*board); }
    bool ThrowScreenUp() { return board->BombThrowScreen->ActiveSelf(); }
    void Release(Vector2 world) {
        // Touches are given in screen coordinates, so the world point is converted first. The
        // finger goes down and lifts in separate frames, and two more frames let the game act on
        // the lift.
        const Vector2 p = WorldToScreen(GetScene(), world);
        session->Touches().Down(0, p);
        Frames(1);
        session->Touches().Up(0, p);
        Frames(2);
    }
};

TEST_F(GemPurse, AFreshInstallStoresNoGems) {
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems", -1), 0);
    EXPECT_EQ(Purse().GetGemsCount(), 0);
    EXPECT_EQ(Label(), "0");
}

TEST_F(GemPurse, AMilestoneContinueCountsTenUpAfterTwoSecondsWithATingEach) {
    HaveGems(5);
    const double start = GetScene().Time().GameTime();
    Screens().ScoreReachedScreenContinueButton();
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 15) << "stored at once";
    EXPECT_EQ(Purse().GemsRecieveAnimCount->text, "+ 10");
    // Both lists start with one entry, the label's 5 and the moment before the button, so when[1]
    // is the time at which 6 appeared.
    std::vector<double> when{start};
    std::vector<std::string> seen{Label()};
    Frames(1);
    EXPECT_EQ(Purse().GemsRecieveAnim->GetComponent<Animation>()->CurrentState(), "Start");
    // Four seconds cover the whole count: the 2 s wait plus ten steps of at most 0.05 + 0.033 s
    // come to about 2.8 s.
    seen = LabelOver(30 * 4, &when, seen);
    ASSERT_EQ(seen, (std::vector<std::string>{"5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}));
    EXPECT_GE(when[1] - start, 2.0 - 1e-9) << "the label waits 2 s";
    // The label can only change on a frame, so the wait may run over by one frame of 0.033 s; 0.05
    // leaves room for that and no more.
    EXPECT_LT(when[1] - start, 2.0 + 0.05);
    // Starts at 2 because the gap from when[0] to when[1] is the 2 s wait, not a step.
    for (std::size_t i = 2; i < when.size(); ++i) {
        // One number per 0.05 s wait, resumed on the first frame after it.
        EXPECT_GE(when[i] - when[i - 1], 0.05 - 1e-9);
        EXPECT_LE(when[i] - when[i - 1], 0.05 + 1.0 / 30 + 1e-9);
    }
    // One cue for each number from 6 to 15; the 5 already on screen makes none.
    EXPECT_EQ(Cues("soundsObject", board->soundsObject.Object()->GetComponent<Sounds>()->metallicTingSound->name), 10);
}

TEST_F(GemPurse, ASpendCountsDownTwoNumbersAFrameWithTheSpendCue) {
    HaveGems(80);
    Purse().IncrementGems(-80);
    EXPECT_EQ(Cues("SpendGemsSound"), 1) << "at once";
    // The first step down happens inside IncrementGems itself: before another frame has run the
    // label already reads 78, which is why the expected list does not start at 80.
    std::vector<std::string> seen{Label()};
    Frames(1);
    EXPECT_EQ(Purse().GemsDeductAnim->GetComponent<Animation>()->CurrentState(), "Start");
    std::vector<std::string> expected;
    // 78, 76 and so on to 0 make 40 values. At one value a frame the 60 frames below are more than
    // enough.
    for (int n = 78; n >= 0; n -= 2) expected.push_back(std::to_string(n));
    EXPECT_EQ(LabelOver(60, nullptr, seen), expected);
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 0);
}

TEST_F(GemPurse, BackToBackChangesEndOnTheTrueCount) {
    // `framesBefore` frames run before `amount` is applied, so 0 puts a change in the same frame
    // as the one before it.
    struct Change {
        int framesBefore;
        int amount;
    };
    struct Case {
        const char* what;
        int start;
        std::vector<Change> changes;
    };
    // The 75 frames in the second case are 2.5 s, past the 2 s wait and into the counting. The
    // running total never drops below 0, so no case depends on how an overspend is handled: 40 +
    // 50 - 80 ends at 10, and 200 - 80 + 5 at 125.
    const Case cases[] = {
        {"a reward, then a purchase at once", 40, {{0, 50}, {0, -80}}},
        {"a reward, then a purchase while it counts up", 40, {{0, 50}, {75, -80}}},
        {"a purchase, then a reward at once", 90, {{0, -80}, {0, 50}}},
        {"two rewards a second apart", 0, {{0, 10}, {30, 10}}},
        {"a reward while a spend counts down", 200, {{0, -80}, {1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        HaveGems(c.start);
        int total = c.start;
        for (const Change& ch : c.changes) {
            Frames(ch.framesBefore);
            Purse().IncrementGems(ch.amount);
            total += ch.amount;
        }
        // Ten seconds outlast the slowest count here: 2 s of waiting and 50 steps of at most 0.083
        // s take about 6.2 s.
        Frames(30 * 10);
        EXPECT_EQ(Purse().GetGemsCount(), total);
        EXPECT_EQ(Label(), std::to_string(total));
        EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), total);
    }
}

// The purse hidden by the help screen while its label counts (gems 15, label stuck on "9"), or while
// gems are paid (an ad break's reward): shown again, the label is the true count.
TEST_F(GemPurse, TheLabelEndsOnTheTrueCountWhateverWasHiddenMeanwhile) {
    struct Case {
        const char* what;
        // 63 frames are 2.1 s, just past the 2 s wait, so the count has begun; 10 frames are a
        // third of a second, well inside the wait.
        int framesBeforeHelp;  // after +10
        int paidWhileHidden;
    };
    const Case cases[] = {
        {"help pressed while the label counts up", 63, 0},
        {"help pressed before the count starts, then a reward", 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        HaveGems(5);
        Purse().IncrementGems(10);
        Frames(c.framesBeforeHelp);
        Screens().HelpButton();
        Frames(2);
        if (c.paidWhileHidden) Purse().IncrementGems(c.paidWhileHidden);
        // Three seconds pass with the purse hidden, longer than the full count of ten would need
        // (about 2.8 s).
        Frames(90);
        Screens().TutorialContinueButton();
        // A single frame after the return must be enough, so the label has to jump to the true
        // count and not resume counting towards it.
        Frames(1);
        const int total = 15 + c.paidWhileHidden;
        EXPECT_EQ(Purse().GetGemsCount(), total);
        EXPECT_EQ(Label(), std::to_string(total));
    }
}

TEST_F(GemPurse, TheSumStopsAtItsBoundInsteadOfWrapping) {
    struct Case {
        int stored;
        int added;
        int total;
    };
    // The first two sums would pass the bound, the second even the int range, and both end on
    // kMaxGems. The third shows that a spend from the bound is exact.
    for (const Case c : {Case{Gems::kMaxGems - 10, 50, Gems::kMaxGems}, Case{INT_MAX, 50, Gems::kMaxGems},
                         Case{Gems::kMaxGems, -80, Gems::kMaxGems - 80}}) {
        SCOPED_TRACE(c.stored);
        Fresh();
        session->Prefs().SetInt("Gems", c.stored);
        // The count was written straight into the preferences, behind the purse's back. OnStart
        // makes the purse read it; otherwise IncrementGems would work from the count it already
        // held.
        Purse().OnStart();
        Purse().IncrementGems(c.added);
        EXPECT_EQ(Purse().GetGemsCount(), c.total);
        EXPECT_EQ(session->Prefs().GetInt("Gems"), c.total);
        Frames(120);  // the counter runs its course without stepping out of the int range
    }
}

TEST_F(GemPurse, TooFewGemsBuyNothing) {
    // One gem short of the price of 80.
    HaveGems(79);
    // A purchase hides the help button, so its state is kept here to show that a refused one
    // leaves it alone.
    const bool helpShown = board->HelpBtn->ActiveSelf();
    Screens().BuyBomb();
    EXPECT_EQ(Cues("ButtonClickSound"), 1);
    EXPECT_EQ(LogCount("Buy Bomb button pressed"), 1);
    EXPECT_EQ(LogCount("Gems count : 79"), 1);
    EXPECT_EQ(LogCount("Bomb Bought"), 0);
    EXPECT_FALSE(Bought());
    EXPECT_FALSE(ThrowScreenUp());
    EXPECT_EQ(board->HelpBtn->ActiveSelf(), helpShown);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_EQ(Events("BombBought"), 0);
    // It says why: the purse shakes and "Not enough gems" shows for a moment.
    SceneObject* purse = GetScene().Find("GemHolder");
    // The resting position is read before any frame runs; once the shake has begun it could no
    // longer be measured.
    const Vector3 rest = purse->LocalPosition();
    Frames(3);
    EXPECT_NE(purse->LocalPosition().x, rest.x) << "the purse shakes";
    EXPECT_GT(GetScene().Find("GemsShortMessage")->Alpha(), 0.5f);
    EXPECT_EQ(GetScene().Find("GemsShortText")->GetComponent<TextLabel>()->text, "Not enough gems");
    Frames(60);
    EXPECT_EQ(Label(), "79");
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 79);
    // Compared exactly: a small error left by each shake would add up and move the purse away from
    // its place.
    EXPECT_EQ(purse->LocalPosition(), rest) << "and comes back to rest";
    EXPECT_EQ(GetScene().Find("GemsShortMessage")->Alpha(), 0.0f);
}

TEST_F(GemPurse, EightyGemsBuyABombThrownWhereTheFingerLiftsOverTheBoard) {
    HaveGems(80);
    PixelBoardAccess::score(*board) = 1234;
    Screens().BuyBomb();
    EXPECT_EQ(LogCount("Gems count : 80"), 1);
    EXPECT_EQ(LogCount("Bomb Bought"), 1);
    EXPECT_TRUE(Bought());
    EXPECT_TRUE(ThrowScreenUp());
    SceneObject* objects = board->BombThrowScreen->FindChild("Throw Screen Objects");
    ASSERT_NE(objects, nullptr);
    EXPECT_FALSE(board->HelpBtn->ActiveSelf());
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_EQ(Purse().GetGemsCount(), 0);
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 0);
    ASSERT_EQ(Events("BombBought"), 1);
    const auto& event = session->Analytics().Events().back();
    // Checked before params[0] is read, so an event without parameters fails here and does not
    // index past the end.
    ASSERT_EQ(event.params.size(), 1u);
    EXPECT_EQ(event.params[0].name, "score");
    EXPECT_EQ(std::get<std::string>(event.params[0].value), "1234");
    // The counter runs down two numbers a step to 0.
    std::vector<std::string> seen{Label()};
    Frames(1);
    EXPECT_EQ(objects->GetComponent<Animation>()->CurrentState(), "Start");
    seen = LabelOver(45, nullptr, seen);
    EXPECT_EQ(Cues("soundsObject", board->soundsObject.Object()->GetComponent<Sounds>()->popSound->name), 1)
        << "the banner pops as it settles";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "78");
    EXPECT_EQ(seen.back(), "0");
    // 78 down to 0 in twos is 40 values; fewer would mean that a number was skipped.
    EXPECT_EQ(seen.size(), 40u);

    // A finger lifted beside the board leaves the bomb bought; over the board it throws it.
    Release({4.5f, 2.0f});
    EXPECT_TRUE(Bought());
    EXPECT_TRUE(ThrowScreenUp());
    Release({2.1f, 1.0f});
    EXPECT_FALSE(Bought());
    EXPECT_FALSE(ThrowScreenUp());
    EXPECT_TRUE(board->HelpBtn->ActiveSelf());
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_TRUE(board->isBombFalling);
    // With 0.05 world units to a cell, x = 2.1 falls in column 42 and y = 1.0 in row 20.
    EXPECT_EQ(PixelBoardAccess::bombCol(*board), 42);
    EXPECT_EQ(PixelBoardAccess::bombRow(*board), 20);
}

TEST_F(GemPurse, NoSecondPurchaseWhileABombWaitsFallsOrBlasts) {
    // Enough for three bombs (250, 170, 90, 10), so a purchase refused below is refused because of
    // the bomb and not for want of gems.
    HaveGems(250);
    Screens().BuyBomb();
    ASSERT_TRUE(Bought());
    // Waiting for its throw: a second purchase would pay twice for one bomb.
    Screens().BuyBomb();
    EXPECT_EQ(Purse().GetGemsCount(), 170);
    EXPECT_EQ(LogCount("Bomb Bought"), 1);
    // Thrown from high on the board, the bomb is still falling when Release has run its frames,
    // which the next check needs.
    Release({2.1f, 4.0f});
    ASSERT_TRUE(board->isBombFalling);
    Screens().BuyBomb();
    EXPECT_EQ(Purse().GetGemsCount(), 170);
    while (!board->isBombActive) Frames(1);
    Screens().BuyBomb();
    EXPECT_EQ(Purse().GetGemsCount(), 170);
    EXPECT_EQ(LogCount("Bomb Bought"), 1);
    // Four presses so far, each with its click and log line, against one bomb bought: a refused
    // press is still heard and logged.
    EXPECT_EQ(LogCount("Buy Bomb button pressed"), 4);
    EXPECT_EQ(Cues("ButtonClickSound"), 4);
    while (board->isBombActive) Frames(1);
    Screens().BuyBomb();
    // With the blast over a purchase goes through again: 170 - 80 = 90.
    EXPECT_EQ(Purse().GetGemsCount(), 90);
    EXPECT_TRUE(Bought());
}

// A pause and a resume come back to the same game: the bought bomb still waits, its throw screen up.
// A quit, or a kill and the next start, pays it back once: gems plus the waiting bomb's cost stay the same.
TEST_F(GemPurse, ABombBoughtAndNotThrownSurvivesAPauseAndIsPaidBackOnceAfterAQuitOrAKill) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "quit");
        Fresh();
        HaveGems(100);
        Screens().BuyBomb();
        ASSERT_EQ(Purse().GetGemsCount(), 20);
        session->Pause(true);
        session->Pause(false);
        Frames(2);
        EXPECT_TRUE(Bought());
        EXPECT_TRUE(ThrowScreenUp());
        EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
        EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 20);
        // Neither the pause nor the resume may pay the bomb back, since it still waits to be
        // thrown.
        EXPECT_EQ(LogCount("Bomb refunded: 80"), 0);
        if (!killed) {
            session->Quit();
            EXPECT_EQ(LogCount("Bomb refunded: 80"), 1);
            EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 100);
        }
        // The next start (after a kill: no quit ran) finds no bomb waiting and the gems whole.
        session.reset();
        // Opened on the same folder once the first session is gone, so it starts from what that
        // session stored.
        auto next = StartSession(dir.Path());
        next->RunFrames(1);
        EXPECT_EQ(next->Prefs().GetInt("Gems"), 100);
        int refunds = 0;
        for (const auto& e : next->GetEngine().Logs().Entries()) refunds += e.text == "Bomb refunded: 80";
        // After a kill the refund falls to this start. After a quit it was paid before the end,
        // and a second one here would make 180 gems.
        EXPECT_EQ(refunds, killed ? 1 : 0);
        EXPECT_FALSE(next->Prefs().HasKey("WaitingBombCost"));
        next.reset();
    }
}

TEST_F(GemPurse, ABombStillWaitingAtGameOverIsRefunded) {
    HaveGems(90);
    Screens().BuyBomb();
    ASSERT_TRUE(Bought());
    // Setting the flag is enough to begin the game-over sequence; the loop then gives its screen
    // up to 5 s to open.
    PixelBoardAccess::gameOverFlag(*board) = true;
    for (int i = 0; i < 30 * 5 && !board->GameOverScreen->ActiveSelf(); ++i) Frames(1);
    ASSERT_TRUE(board->GameOverScreen->ActiveSelf());
    EXPECT_FALSE(Bought());
    EXPECT_FALSE(ThrowScreenUp());
    EXPECT_EQ(Purse().GetGemsCount(), 90);
    EXPECT_EQ(LogCount("Bomb refunded: 80"), 1);
}

TEST_F(GemPurse, ABombBoughtBeforeHomeIsRefundedAcrossTheReload) {
    HaveGems(80);
    Screens().BuyBomb();
    Frames(30);
    auto& settings = *Screens().SettingsScreen->GetComponent<Settings>();
    settings.HomeButton();
    Frames(2);
    // Home reloads the scene, so the old `board` pointer must not be used again. It is looked up
    // anew before anything reads through it.
    board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GetScene().Prefs().GetInt("Gems"), 80);
    EXPECT_EQ(LogCount("Bomb refunded: 80"), 1);
}

}  // namespace
