// Game over and the revive on the real scene: the wait in real time, the revive offer and its
// conditions, what the game-over screen does as it opens, and the revive paid by a rewarded ad.
#include <gtest/gtest.h>

#include "Scripts/AdsManager.h"
#include "platform/DateTime.h"
#include "services/SaveCodec.h"
#include "services/FixedReachability.h"
#include "services/LocalAdService.h"
#include "tests/save_fixture.h"

namespace {

struct GameOver : GameFixture {
    AdsManager* ads = nullptr;

    void SetUp() override {
        Start();
        ads = FindComponent<AdsManager>(GetScene(), "AdsManager");
        ASSERT_NE(ads, nullptr);
        session->Ads().SetAnswers({true, true, false, 1});
    }
    // The ad manager asks for a rewarded ad from its first frame; it arrives within the load delay.
    void LoadRewardedAd() {
        session->Ads().SetFill(true, true);
        for (int n = 0; n < 40 && !session->Ads().IsRewardedAvailable(); ++n) Frames(1);
        ASSERT_TRUE(session->Ads().IsRewardedAvailable());
    }
    void LoadInterstitial() {
        session->Ads().SetFill(true, true);
        session->Ads().LoadInterstitial();
        Frames(1);
        ASSERT_TRUE(session->Ads().IsInterstitialReady());
    }
    // Sand has reached the top rows with `score` points; the next frame tick begins the sequence.
    void EndGame(int score) {
        PixelBoardAccess::score(*board) = score;
        PixelBoardAccess::gameOverFlag(*board) = true;
    }
    bool Shown(const char* name) { return IsShown(GetScene(), name); }
    // Frames until the game-over screen opens, each ending with the time scale back at 1.
    int FramesUntilGameOverScreen(int limit = 400) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            EXPECT_EQ(GetScene().Time().TimeScale(), 1.0f) << "frame " << n;
            if (Shown("GameOverScreen")) return n;
        }
        return -1;
    }
    std::string Label(const char* name) { return GetScene().Find(name)->GetComponent<TextLabel>()->text; }
    void PressWatchAd() { canvas->ReviveWatchAdButton(); }
};

TEST_F(GameOver, AtExactly10000NoOfferAndTheScreenAfterThreeSeconds) {
    LoadRewardedAd();
    PlaceGrain(0, 0, 1);
    board->SaveData();
    session->Prefs().SetInt("CurrentMilestone", 50000);
    EndGame(10000);

    const int frames = FramesUntilGameOverScreen();
    EXPECT_GE(frames, 90);  // more than 3 s of real time at 30 frames a second
    EXPECT_LE(frames, 92);
    EXPECT_FALSE(Shown("ReviveScreen"));
    EXPECT_EQ(FindLog("RT PlayerLife"), "");
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 2);

    // What the opening of the screen leaves behind.
    EXPECT_FALSE(Exists(SavePath()));
    EXPECT_EQ(LogCount("File deleted: " + SavePath()), 1);
    EXPECT_EQ(session->Prefs().GetInt("CurrentMilestone"), 0);
    EXPECT_EQ(EventCount("Gameover"), 1);
    EXPECT_EQ(LastEventParam("Gameover", "score"), "10000");
    EXPECT_TRUE(PixelBoardAccess::fallingIsPaused(*board));
    EXPECT_EQ(LogCount("GAME-OVER"), 1);

    // The final count lands on the score after a second and becomes the high score.
    Frames(32);
    EXPECT_EQ(Label("gameOverScreenScore"), "10,000");
    EXPECT_EQ(Label("gameOverScreenHighScore"), "10,000");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 10000);

    // The check is idle while the screen shows, and nothing is saved any more.
    Frames(100);
    EXPECT_EQ(LogCount("GAME-OVER"), 1);
    session->Pause(true);
    session->Quit();
    EXPECT_FALSE(Exists(SavePath()));
}

// Settings, then Home, from the game-over screen: the finished game is not saved on the way out, so
// the next Play starts a new game instead of restoring it and ending it a second time.
TEST_F(GameOver, HomeFromTheGameOverScreenDoesNotSaveTheFinishedGame) {
    PlaceGrain(0, 0, 1);
    EndGame(5000);
    ASSERT_GT(FramesUntilGameOverScreen(), 0);
    ASSERT_FALSE(Exists(SavePath()));
    session->GetEngine().Buttons().QueuePress("EnableSettingScreen");
    Frames(1);
    session->GetEngine().Buttons().QueuePress("HomeButton");
    Frames(2);
    EXPECT_FALSE(Exists(SavePath())) << "the finished game came back";
    EXPECT_EQ(LogCount("Data saved to " + SavePath()), 0);
    session->Pause(true);
    EXPECT_FALSE(Exists(SavePath()));
}

TEST_F(GameOver, AboveTenThousandWithALifeANetworkAndAnAdTheOfferWaitsFiveSeconds) {
    LoadRewardedAd();
    EndGame(10001);
    Frames(1);
    EXPECT_TRUE(Shown("ReviveScreen"));
    EXPECT_EQ(GetScene().Find("ReviveScreen")->GetComponent<Animation>()->CurrentState(), "Start");
    EXPECT_EQ(LogCount("RT PlayerLife = 2"), 1);
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 1);
    EXPECT_FLOAT_EQ(PixelBoardAccess::timerLimit(*board), 5.0f);

    const int frames = FramesUntilGameOverScreen();
    EXPECT_GE(frames, 149);
    EXPECT_LE(frames, 151);
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 1);  // the life went with the offer, not taken
    // Declined, the offer has taken itself away: the game-over screen shows alone.
    EXPECT_FALSE(Shown("ReviveScreen"));
    EXPECT_FALSE(GetScene().Find("ReviveScreen")->GetComponent<Animation>()->IsPlaying());
    EXPECT_EQ(EventCount("Revive"), 0);
}

// The offer shows its time running down, and "No thanks" ends the wait at once: the game-over screen
// opens in the next frame with what the end of the wait brings (the events, the saved game deleted).
TEST_F(GameOver, NoThanksOnTheReviveOfferOpensTheGameOverScreenAtOnce) {
    LoadRewardedAd();
    PlaceGrain(0, 0, 1);
    board->SaveData();
    EndGame(12000);
    Frames(31);  // a second of the offer
    ASSERT_TRUE(Shown("ReviveScreen"));
    EXPECT_EQ(Label("ReviveSecondsLeft"), "4");
    const float fill = GetScene().Find("ReviveTimeBar")->GetComponent<UiImage>()->fillAmount;
    EXPECT_NEAR(fill, 0.8f, 0.02f);

    session->GetEngine().Buttons().QueuePress("ReviveNoThanksButton");
    Frames(1);
    EXPECT_TRUE(Shown("GameOverScreen"));
    EXPECT_FALSE(Shown("ReviveScreen"));
    EXPECT_EQ(LogCount("GAME-OVER"), 1);
    EXPECT_EQ(EventCount("Gameover"), 1);
    EXPECT_EQ(EventCount("Revive"), 0);
    EXPECT_FALSE(Exists(SavePath()));
    EXPECT_EQ(LogCount("File deleted: " + SavePath()), 1);
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 1) << "the offer spent its life, as when it runs out";
}

TEST_F(GameOver, WithoutALifeANetworkOrAnAdThereIsNoOffer) {
    struct Case {
        const char* name;
        int life;
        bool network;
        bool ad;
    };
    for (const Case c : {Case{"no life left", 0, true, true}, Case{"no network", 2, false, true}, Case{"no rewarded ad", 2, true, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        session.reset();
        SetUp();
        if (c.ad) LoadRewardedAd();
        else session->Ads().SetFill(true, false), Frames(40);
        session->FixedNetwork()->SetReachable(c.network);
        PixelBoardAccess::playerLife(*board) = c.life;
        EndGame(20000);  // enough for an offer, short of a milestone
        const int frames = FramesUntilGameOverScreen();
        EXPECT_GE(frames, 90);
        EXPECT_LE(frames, 92);
        EXPECT_EQ(FindLog("RT PlayerLife"), "");
        EXPECT_EQ(PixelBoardAccess::playerLife(*board), c.life);
    }
}

TEST_F(GameOver, AGameOffersAReviveAtMostTwice) {
    int offers = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("game over " + std::to_string(round + 1));
        LoadRewardedAd();
        PlaceGrain(101, 10, 2);
        EndGame(20000);
        Frames(1);
        if (!Shown("ReviveScreen")) continue;
        ++offers;
        PressWatchAd();
        EXPECT_FALSE(Shown("ReviveScreen"));
        EXPECT_EQ(LastEventParam("Revive", "score"), "20000");
        EXPECT_TRUE(session->Ads().IsShowing());
        EXPECT_NE(session->Prefs().GetString("LastAdTime", ""), "");
        EXPECT_TRUE(session->Ads().Complete());  // watched to the end: it pays out
        Frames(2);
        EXPECT_FALSE(PixelBoardAccess::gameOverFlag(*board));
        EXPECT_EQ(CountCells(CellState::Occupied), 0);
    }
    EXPECT_EQ(offers, 2);
    EXPECT_EQ(PixelBoardAccess::playerLife(*board), 0);
    EXPECT_EQ(EventCount("Rewarded_closed"), 2);
}

TEST_F(GameOver, AReviveAfterTheScreenShowsEmptiesTheBoardKeepsTheScoreAndSaves) {
    LoadRewardedAd();
    for (int c = 0; c < PixelBoard::numCols; ++c) {
        PlaceGrain(0, c, c % 3);
        PlaceGrain(95, c, 1);
    }
    PixelBoardAccess::IsConnectedEdgeToEdge(*board);  // the match search remembers every colour it reads
    EndGame(15000);
    // The offer is taken at its last moment; the game-over screen opens while the ad plays.
    Frames(140);
    ASSERT_TRUE(Shown("ReviveScreen"));
    PressWatchAd();
    ASSERT_GT(FramesUntilGameOverScreen(), 0);
    ASSERT_FALSE(Exists(SavePath()));
    ASSERT_TRUE(session->Ads().IsShowing());

    EXPECT_TRUE(session->Ads().Complete());
    Frames(2);
    EXPECT_FALSE(Shown("GameOverScreen"));
    EXPECT_FALSE(PixelBoardAccess::gameOverFlag(*board));
    EXPECT_FALSE(PixelBoardAccess::gameOverStartTimerFlag(*board));
    EXPECT_FALSE(PixelBoardAccess::fallingIsPaused(*board));
    EXPECT_FALSE(PixelBoardAccess::organizeIsPaused(*board));
    EXPECT_EQ(CountCells(CellState::Occupied), 0);
    for (const auto& row : board->CellGrid().Grains())
        for (SceneObject* grain : row) EXPECT_EQ(grain, nullptr);
    // Nor does any remembered colour number outlive its grain: a new grain may reuse its memory.
    int remembered = 0;
    for (const auto& row : board->CellGrid().RememberedGrains())
        for (SceneObject* grain : row) remembered += grain != nullptr;
    EXPECT_EQ(remembered, 0);
    EXPECT_EQ(PixelBoardAccess::score(*board), 15000);

    SavedGame saved;
    std::string error;
    ASSERT_TRUE(ParseSavedGame(ReadFile(SavePath()), saved, error)) << error;
    EXPECT_EQ(saved.score, 15000);
    EXPECT_EQ(saved.playerLife, 1);
    EXPECT_TRUE(saved.cells.empty());

    // The cleared grains vanish by themselves, and play goes on: no new game over follows.
    Frames(120);
    EXPECT_FALSE(Shown("GameOverScreen"));
    EXPECT_EQ(EventCount("Gameover"), 1);
}

TEST_F(GameOver, GameOverShowsALoadedInterstitialWhateverTheCooldown) {
    LoadInterstitial();
    ads->UpdateLastAdTime();  // an ad a moment ago: an ordinary interstitial must wait
    ads->ShowInterstitial(false);
    EXPECT_FALSE(session->Ads().IsShowing());
    EXPECT_EQ(LogCount("Interstitial not ready!!"), 1);

    EndGame(500);
    ASSERT_GT(FramesUntilGameOverScreen(), 0);
    EXPECT_TRUE(session->Ads().IsShowing());
    Frames(200);  // an ad stays until the player closes it
    EXPECT_TRUE(session->Ads().IsShowing());
    EXPECT_TRUE(session->Ads().Complete());
    EXPECT_FALSE(session->Ads().IsShowing());
    EXPECT_EQ(EventCount("Int_closed"), 1);
}

TEST_F(GameOver, ARewardedAdThatIsNotThereStillClosesTheOffer) {
    PressWatchAd();
    EXPECT_EQ(LogCount("Rewarded not ready!!"), 1);
    EXPECT_EQ(EventCount("Revive"), 1);
    EXPECT_FALSE(session->Ads().IsShowing());
}

TEST_F(GameOver, TheFinalCountOnTheGameOverScreen) {
    session->Prefs().SetInt("HighScore", 10000);
    canvas->SetGameoverScreenScore(0);
    EXPECT_EQ(Label("gameOverScreenScore"), "0");  // at once
    EXPECT_EQ(Label("gameOverScreenHighScore"), "10,000");

    canvas->SetGameoverScreenScore(12345);
    Frames(15);
    const std::string halfway = Label("gameOverScreenScore");
    EXPECT_NE(halfway, "0");
    EXPECT_NE(halfway, "12,345");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 10000);
    Frames(17);
    EXPECT_EQ(Label("gameOverScreenScore"), "12,345");
    EXPECT_EQ(Label("gameOverScreenHighScore"), "12,345");
    EXPECT_EQ(session->Prefs().GetInt("HighScore"), 12345);

    // With no stored best the label reads 0 and the count does not create the key.
    session->Prefs().DeleteKey("HighScore");
    canvas->SetGameoverScreenScore(500);
    EXPECT_EQ(Label("gameOverScreenHighScore"), "0");
    Frames(40);
    EXPECT_FALSE(session->Prefs().HasKey("HighScore"));
}

}  // namespace
