// Ads on the real scene, driven by scripts: the cooldown from the scene's start, the load window,
// focus, the gem and revive rewards, the ad break and when it may not start, impressions and the
// script commands that answer for the ad service.
#include <algorithm>

#include "Scripts/AdsManager.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/SessionInput.h"
#include "services/JsonlAnalytics.h"
#include "services/SqlitePreferenceStore.h"
#include "services/LocalAdService.h"
#include "services/VirtualDateTime.h"
#include "engine/Overlays.h"
#include "tests/headless_fixture.h"

namespace {

// Each test plays a JSON script through Run and then goes on with the same session in C++, so
// these helpers need a Run before them: they all reach through `session`. Time moves in two ways,
// by frames and by shifts of the date clock, and the ad rules are probed by landing on chosen ages
// of the stored stamp. Results are read back from log lines, analytics events, preferences and the
// dumps the script wrote along the way. Ads(), Board() and Service() look their object up at each
// call, so the fixture holds no pointer of its own.
struct AdsScript : HeadlessScript {
    Scene& GetScene() { return session->GetEngine(); }
    AdsManager& Ads() { return *FindComponent<AdsManager>(GetScene(), "AdsManager"); }
    PixelBoard& Board() { return *FindComponent<PixelBoard>(GetScene(), "PixelBoard"); }
    LocalAdService& Service() { return session->Ads(); }
    void Frames(int n) { session->RunFrames(n); }
    // Moves the date only: no frame runs here, so whatever the game checks once a frame notices
    // the jump at the next Frames().
    void Wallclock(double seconds) { session->VirtualClock()->Shift(seconds); }

    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    // It serves lines whose end varies, such as a time left or a reason.
    int LogsStartingWith(const std::string& prefix) const {
        const auto& entries = session->GetEngine().Logs().Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                              [&](const LogEntry& e) { return e.text.rfind(prefix, 0) == 0; }));
    }
    // The stored text of the last ad's time, or "" when none has been written.
    std::string Stamp() { return session->Prefs().GetString("LastAdTime", ""); }
    int Gems() { return session->Prefs().GetInt("Gems", 0); }
    static const JsonValue& AdsOf(const JsonValue& dump) { return At(dump, "ads"); }
};

TEST_F(AdsScript, TheSceneStartStampsTheLastAdAndTheLoadWindowOpensFifteenSecondsBeforeTheCooldownEnds) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"dump": "$DIR/start.json"}
{"wallclock": 143}
{"frames": 1}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    // No ad has been shown yet, so this stamp comes from the scene's start, and the cooldown runs
    // from there.
    EXPECT_NE(Stamp(), "");
    EXPECT_FALSE(Ads().CanShowAd());
    const JsonValue start = Dump("start.json");
    EXPECT_FALSE(At(AdsOf(start), "interstitialReady").AsBool());
    EXPECT_TRUE(At(AdsOf(start), "onScreen").IsNull());
    EXPECT_EQ(LogCount("Int request"), 0);

    // An unlock screen's continue button asks now: too early.
    Ads().ShowInterstitial(false);
    // With nothing loaded the call does no more than log. The later focus test relies on the same
    // line to tell a refused show from one that was never tried.
    EXPECT_EQ(LogCount("Interstitial not ready!!"), 1);

    Wallclock(2.0);  // 145 s and a few frames
    Frames(1);
    EXPECT_EQ(LogCount("Int request"), 1);
    // The cooldown is 160 s: at 145 s and a few frames, 14 and a fraction are left. The prefix
    // ends at the point so that the frames' share of a second does not matter.
    EXPECT_EQ(LogsStartingWith("Time left in next ad : 14."), 1);
    Frames(40);
    EXPECT_EQ(LogCount("Int request"), 1);  // one request until the ad is used or lost
    // The 40 frames give the load time to finish. The ad being ready while CanShowAd() is still
    // false shows that loading and showing have separate limits.
    EXPECT_TRUE(Service().IsInterstitialReady());
    EXPECT_FALSE(Ads().CanShowAd());

    // The shift is worked out from the present age because the frames have added time of their
    // own: at 146.4 s it would move 13.6 s and land on 160.
    Wallclock(160.0 - Ads().TimeSinceLastAdInSeconds());
    EXPECT_TRUE(Ads().CanShowAd());
    // 160 s is enough for an interstitial but not for an ad break, which the tests below find due
    // from about 200 s.
    EXPECT_FALSE(Ads().CanShowAdBreak());
}

TEST_F(AdsScript, AnUnreadableStampAllowsEveryAdButLoadsNoInterstitial) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"pref": {"key": "LastAdTime", "string": "yesterday-ish"}}
{"wallclock": 1000}
{"frames": 60}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_TRUE(Ads().CanShowAd());
    EXPECT_TRUE(Ads().CanShowAdBreak());
    // -1 stands for "no readable stamp" and is not an age. Code that compares the result with a
    // limit has to treat it apart, since as a plain number it is below every cooldown.
    EXPECT_EQ(Ads().TimeSinceLastAdInSeconds(), -1.0);
    // The 1000 s shift is far past the load window, so it is the unreadable stamp, not the time,
    // that holds the request back.
    EXPECT_EQ(LogCount("Int request"), 0);
    EXPECT_FALSE(Service().IsInterstitialReady());
    // Focus: the stamp counts as far too long ago, so nothing is shown.
    session->Focus(true);
    EXPECT_EQ(LogCount("Game gained focus."), 1);
    // The line is logged when a show is asked for with nothing loaded, so its absence means that
    // focus did not even ask.
    EXPECT_EQ(LogCount("Interstitial not ready!!"), 0);
}

TEST_F(AdsScript, FocusShowsAnInterstitialOnlyBetweenTheCooldownAndFiveSecondsBeforeAnAdBreak) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"wallclock": 150}
{"frames": 35}
{"app": "unfocus"}
{"app": "focus"}
{"dump": "$DIR/early.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    // The ad has to be loaded here. Otherwise the missing show below could come from an empty slot
    // and would prove nothing about the cooldown.
    EXPECT_TRUE(At(AdsOf(Dump("early.json")), "interstitialReady").AsBool());
    EXPECT_EQ(LogCount("Game lost focus."), 1);
    EXPECT_FALSE(Service().IsShowing());

    // 170 s lies inside the span in which focus may show an ad: from 160, the cooldown, up to 195,
    // five seconds before a break at 200.
    Wallclock(170.0 - Ads().TimeSinceLastAdInSeconds());
    session->Focus(true);
    EXPECT_EQ(Service().Showing(), LocalAdService::OnScreen::Interstitial);
    EXPECT_EQ(EventCount("Int_opened"), 1);
    // The stamp is written when the ad opens, not when it closes, so the time spent watching
    // counts towards the next cooldown.
    EXPECT_LT(Ads().TimeSinceLastAdInSeconds(), 1.0);  // the show stamped the time
    Service().Close();
    EXPECT_EQ(EventCount("Int_closed"), 1);

    // The next interstitial loads in the next window; at 195 s focus shows none.
    Wallclock(150.0);
    Frames(35);
    ASSERT_TRUE(Service().IsInterstitialReady());
    // 195 s is the upper edge and already outside the span. The ad is loaded, as asserted above,
    // so only the time can refuse it.
    Wallclock(195.0 - Ads().TimeSinceLastAdInSeconds());
    session->Focus(true);
    EXPECT_FALSE(Service().IsShowing());
    EXPECT_EQ(EventCount("Int_opened"), 1);
}

TEST_F(AdsScript, GameOverShowsALoadedInterstitialThirtySecondsAfterTheLastAd) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"wallclock": 150}
{"frames": 35}
)");
    ASSERT_TRUE(Service().IsInterstitialReady());
    // Stamping afresh sets the age back to zero while the loaded ad stays ready. The 30 s that
    // follow are well under the 160 s cooldown, so the show below rests on game over's own shorter
    // limit.
    Ads().UpdateLastAdTime();
    Wallclock(30.0);
    PixelBoardAccess::gameOverFlag(Board()) = true;  // no points: no revive offer, straight to the screen
    Frames(100);
    EXPECT_TRUE(IsShown(GetScene(), "GameOverScreen"));
    EXPECT_EQ(Service().Showing(), LocalAdService::OnScreen::Interstitial);
}

TEST_F(AdsScript, TheGemButtonPaysFiftyGemsAndLeavesTheStampAlone) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "Gems", "int": 7}}
{"frames": 35}
{"dump": "$DIR/loaded.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue loaded = Dump("loaded.json");
    EXPECT_TRUE(At(AdsOf(loaded), "rewardedAvailable").AsBool());
    EXPECT_TRUE(At(AdsOf(loaded), "banner").AsBool());
    EXPECT_TRUE(Active(loaded, "GemAwardButton"));
    const std::string stamp = Stamp();
    // The date moves on so that a stamp written by the rewarded ad would differ from the one saved
    // above. Without the shift the comparison at the end could pass by chance.
    Wallclock(20.0);

    // Drops the cues recorded while the scene started, so that the count below covers the press
    // alone.
    session->Recorded()->ClearCues();
    std::string why;
    ASSERT_TRUE(PressButton(*session, "GemRewardButton", &why)) << why;
    const auto& cues = session->Recorded()->Cues();
    ASSERT_EQ(cues.size(), 1u);  // the click, and nothing of the game's under the ad
    EXPECT_EQ(cues[0].object, "ButtonClickSound");
    EXPECT_EQ(Service().Showing(), LocalAdService::OnScreen::Rewarded);
    EXPECT_FALSE(IsShown(GetScene(), "GemAwardButton"));
    EXPECT_EQ(EventCount("GemReward_Pressed"), 1);
    EXPECT_EQ(EventCount("Rewarded_Opened"), 1);
    Service().Complete();
    // 7 gems from the script and 50 for the ad make 57.
    EXPECT_EQ(Gems(), 57);
    EXPECT_EQ(EventCount("GemReward_Given"), 1);
    EXPECT_EQ(EventCount("Rewarded_closed"), 1);
    EXPECT_EQ(LogCount("Give reward to player"), 1);
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_FALSE(Ads().GemRewardPressed);
}

TEST_F(AdsScript, AReviveAdRevivesEvenAfterAGemAdWasClosedEarly) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 35}
{"press": "GemRewardButton"}
{"ad": "close"}
{"frames": 35}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_EQ(EventCount("GemReward_Given"), 0);
    ASSERT_TRUE(Ads().GemRewardPressed);  // closed without its reward
    // The 35 frames after the early close were enough to load another rewarded ad, which the
    // revive screen needs.
    ASSERT_TRUE(Service().IsRewardedAvailable());

    // The revive screen is offered only for a run with points, so the score is set before the
    // game-over flag is raised.
    PixelBoardAccess::score(Board()) = 20000;
    PixelBoardAccess::gameOverFlag(Board()) = true;
    Frames(1);
    ASSERT_TRUE(IsShown(GetScene(), "ReviveScreen"));
    std::string why;
    ASSERT_TRUE(PressButton(*session, "ReviveWatchAdButton", &why)) << why;
    // Both buttons lead to the same kind of ad, and this flag marks a reward as gems. The revive
    // press has to clear what the gem ad left behind, or the completed ad could pay gems instead
    // of reviving.
    EXPECT_FALSE(Ads().GemRewardPressed);
    Service().Complete();
    Frames(2);
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(EventCount("GemReward_Given"), 0);
    // Two rewarded ads were shown but one event is counted: the ad closed early reports none.
    EXPECT_EQ(EventCount("Rewarded_closed"), 1);
    EXPECT_FALSE(PixelBoardAccess::gameOverFlag(Board()));
    EXPECT_EQ(PixelBoardAccess::score(Board()), 20000);
}

TEST_F(AdsScript, AnAdBreakOnAnIdleBoardAnnouncesBlocksShowsAfterTwoSecondsAndPaysFiveGemsOnce) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"wallclock": 150}
{"frames": 35}
{"wallclock": 50}
{"frames": 1}
{"dump": "$DIR/announced.json"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const JsonValue announced = Dump("announced.json");
    // The script stands at 150 s, 35 frames and another 50 s, just over 200, and the single frame
    // after that is enough to start the break.
    EXPECT_TRUE(Flag(announced, "adBreakActive"));
    EXPECT_TRUE(Flag(announced, "BlockControlsFlag"));
    EXPECT_EQ(GetScene().Find("AdBreakScreen")->GetComponent<Animation>()->CurrentState(), "SlideIn");
    const auto& cues = session->Recorded()->Cues();
    EXPECT_EQ(std::count_if(cues.begin(), cues.end(), [](const auto& c) { return c.object == "AdBreakSound"; }), 1);

    // A drag while the banner is up is dropped.
    DragShape(*session, 0, 0, {2.1f, 3.0f});
    // A slot number of 0 or more means that the holder still has its shape, so the drag did not
    // place it.
    EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(Board())[0] >= 0, true);
    EXPECT_FALSE(Service().IsShowing());

    Frames(60);  // two seconds of real time since the banner came in, and a little more
    EXPECT_EQ(Service().Showing(), LocalAdService::OnScreen::Interstitial);
    // The banner has gone; the ad now covers the board, and the controls stay blocked until it closes.
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(Board()));
    // The placeholder must be the top overlay, since the top one decides what takes the taps.
    EXPECT_EQ(GetScene().Overlays().Top(), GetScene().Find("AdPlaceholder"));
    EXPECT_EQ(GetScene().Find("AdBreakScreen")->GetComponent<Animation>()->CurrentState(), "SlideOut");
    Service().Complete();
    Frames(1);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(Board()));
    EXPECT_EQ(Gems(), 5);
    EXPECT_EQ(EventCount("Ad_Break_award"), 1);
    EXPECT_FALSE(Board().adBreakActive);

    // The next interstitial that closes, without an ad break, pays nothing.
    Wallclock(200.0);
    PixelBoardAccess::gameOverFlag(Board()) = true;  // no ad break at game over; its screen shows the ad
    Frames(100);
    ASSERT_TRUE(Service().IsShowing());
    Service().Complete();
    EXPECT_EQ(Gems(), 5);
    EXPECT_EQ(EventCount("Ad_Break_award"), 1);
}

TEST_F(AdsScript, NoAdBreakStartsWhileTheBoardIsBusyAndOneStartsOnceItIsIdle) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"wallclock": 150}
{"frames": 35}
{"wallclock": 60}
)");
    ASSERT_TRUE(Service().IsInterstitialReady());
    // Holds a pointer to the live flag, so that the loop can raise and lower it on the board
    // itself.
    struct Case {
        const char* name;
        bool* flag;
    };
    PixelBoard& board = Board();
    // One flag is raised at a time, with the ad loaded and the break due, so each case rests on
    // that flag alone. Frames run only while a flag is up: a frame between two cases would find
    // the board idle and start the break.
    for (const Case& c : {Case{"settling", &PixelBoardAccess::isOrganizing(board)}, Case{"bomb active", &board.isBombActive},
                          Case{"bomb falling", &board.isBombFalling}, Case{"milestone screen", &board.milestoneScreenOn},
                          Case{"game over", &PixelBoardAccess::gameOverFlag(board)}}) {
        SCOPED_TRACE(c.name);
        *c.flag = true;
        Frames(1);
        EXPECT_FALSE(board.adBreakActive);
        *c.flag = false;
    }
    // Time stopped (an unlock screen): none either.
    GetScene().Time().SetTimeScale(0.0f);
    Frames(1);
    EXPECT_FALSE(board.adBreakActive);

    Frames(1);
    EXPECT_TRUE(board.adBreakActive);
}

// A screen over the board (help, settings) when an ad break is due: the break waits for it to close,
// however long it is open, rather than take its taps and unblock the board under it when its ad closes.
TEST_F(AdsScript, AnAdBreakWaitsUntilNoScreenCoversTheBoard) {
    struct Screen {
        const char* open;
        const char* close;
    };
    for (const Screen& sc : {Screen{"HelpButton", "TutorialContinueButton"}, Screen{"EnableSettingScreen", "CloseSettingsScreen"}}) {
        SCOPED_TRACE(sc.open);
        // The button's name is spliced between two raw strings to form the press line. With 150
        // and 60 s shifted, the break is already due when the 90 frames run, about three seconds
        // in which it must hold off.
        Run(std::string(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 2}
{"wallclock": 150}
{"frames": 35}
{"press": ")") + sc.open + R"("}
{"wallclock": 60}
{"frames": 90}
)");
        ASSERT_EQ(errorCount, 0) << errors.str();
        ASSERT_TRUE(Service().IsInterstitialReady());
        EXPECT_FALSE(Board().adBreakActive);
        // The open screen itself blocks the controls here, as no break is active.
        EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(Board()));
        EXPECT_FALSE(Service().IsShowing());
        // The press is only queued. The next frame handles it, and the break starts within that
        // same frame.
        session->GetEngine().Buttons().QueuePress(sc.close);
        Frames(1);
        EXPECT_TRUE(Board().adBreakActive) << "due, and nothing covers the board any more";
        // The ad's close leaves the board playable, with nothing left over it.
        Frames(70);
        // 70 frames outlast the two seconds of the announcement, which take about 60.
        ASSERT_TRUE(Service().IsShowing());
        Service().Complete();
        Frames(1);
        EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(Board()));
        EXPECT_FALSE(GetScene().Overlays().Covers());
    }
}

TEST_F(AdsScript, EveryShownAdReportsItsImpressionWithTheConfiguredPlatform) {
    // Written before Run, so that the file is there when the session reads its settings.
    WriteBytes(dir.File("settings.json"), R"({"adPlatform": "house-network", "adAppKey": "abcdef012"})");
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 35}
{"press": "GemRewardButton"}
{"ad": "complete"}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    const auto& events = session->Analytics().Events();
    const auto it = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "ad_impression"; });
    // An assert, because the iterator is dereferenced below.
    ASSERT_NE(it, events.end());
    std::vector<std::string> names;
    for (const auto& p : it->params) names.push_back(p.name);
    // The order is checked as well as the names, since the lines below pick the values by
    // position.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency", "value"}));
    EXPECT_EQ(std::get<std::string>(it->params[0].value), "house-network");
    EXPECT_EQ(std::get<std::string>(it->params[1].value), "local");
    EXPECT_EQ(std::get<std::string>(it->params[2].value), "local_rewarded");
    EXPECT_EQ(std::get<std::string>(it->params[3].value), "rewarded_video");
    EXPECT_EQ(std::get<std::string>(it->params[4].value), "USD");
    // std::get throws when the variant holds another type, so this also checks that the value is
    // sent as a double and not as an int.
    EXPECT_EQ(std::get<double>(it->params[5].value), 0.0);
    EXPECT_EQ(LogCount("Revenue sent to analytics: 0"), 1);
    EXPECT_EQ(LogCount("Ad service: init"), 1);  // a well-formed key, never its value
    for (const auto& e : session->GetEngine().Logs().Entries()) EXPECT_EQ(e.text.find("abcdef012"), std::string::npos);
}

TEST_F(AdsScript, TheEnvironmentOverridesTheSettingsFileAndABadFileIsIgnored) {
    WriteBytes(dir.File("settings.json"), R"({"adPlatform": 3})");
    // The hook replaces the environment lookup for the session, so the machine's own variables
    // cannot change the result. Names other than the key's come back null, as if unset.
    configure = [](SessionConfig& c) {
        c.getenv = [](const char* name) -> const char* { return std::string(name) == "GRAINLINE_AD_APP_KEY" ? "0123456ab" : nullptr; };
    };
    Run(R"({"frames": 1})");
    EXPECT_EQ(session->Settings().adAppKey, "0123456ab");
    // The number 3 is not a valid platform, so the default stays, while the key from the
    // environment is still taken.
    EXPECT_EQ(session->Settings().adPlatform, "local");
    EXPECT_EQ(LogsStartingWith("Settings: " + dir.File("settings.json") + " is ignored"), 1);
}

TEST_F(AdsScript, ScriptedAnswersShapeLoadsAndShowsAndRefuseWhatCannotBeDone) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"ads": {"rewarded": "nofill", "loadFrames": 5}}
{"frames": 12}
{"dump": "$DIR/nofill.json"}
{"ad": "complete"}
{"ads": {"rewarded": "fill", "showFails": true}}
{"frames": 12}
{"press": "GemRewardButton"}
{"dump": "$DIR/failed.json"}
{"ads": {"rewarded": "maybe"}}
{"ads": {"loadFrames": 0}}
{"ads": {"colour": "blue"}}
{"ad": "later"}
)");
    EXPECT_EQ(errorCount, 5) << errors.str();
    const std::string e = errors.str();
    EXPECT_NE(e.find("script line 6: no ad is on screen"), std::string::npos) << e;
    EXPECT_NE(e.find("script line 11: ads \"rewarded\" needs \"fill\" or \"nofill\""), std::string::npos) << e;
    EXPECT_NE(e.find("script line 12: ads \"loadFrames\" needs a whole number"), std::string::npos) << e;
    EXPECT_NE(e.find("script line 13: ads needs"), std::string::npos) << e;
    EXPECT_NE(e.find("script line 14: ad needs \"complete\" or \"close\""), std::string::npos) << e;

    EXPECT_FALSE(At(AdsOf(Dump("nofill.json")), "rewardedAvailable").AsBool());
    EXPECT_GE(LogCount("Rewarded request"), 2);  // each failure lets the next frame ask again
    const JsonValue failed = Dump("failed.json");
    // The press itself was accepted and only the show failed, so nothing is on screen and no
    // opening is reported.
    EXPECT_TRUE(At(AdsOf(failed), "onScreen").IsNull());
    EXPECT_EQ(EventCount("Rewarded_Opened"), 0);
}

TEST_F(AdsScript, AnAdOnScreenKeepsThePressesOffTheGameUnderIt) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 35}
{"press": "GemRewardButton"}
{"press": "GemRewardButton"}
{"dump": "$DIR/covered.json"}
{"ad": "close"}
)");
    // Only the second press is refused. The script goes on after it, so the dump still sees the ad
    // and the last line can close it.
    EXPECT_EQ(errorCount, 1);
    EXPECT_NE(errors.str().find("script line 5: an ad covers the screen"), std::string::npos) << errors.str();
    EXPECT_EQ(At(AdsOf(Dump("covered.json")), "onScreen").AsString(), "rewarded");
    EXPECT_TRUE(Active(Dump("covered.json"), "AdPlaceholder"));
    EXPECT_FALSE(Service().IsShowing());
}

TEST_F(AdsScript, TheAdsOwnButtonsAreNotRefusedAndTheGameIsPressableOnceItEnds) {
    Run(R"(
{"pref": {"key": "TutorialPassed", "int": 1}}
{"frames": 35}
{"press": "GemRewardButton"}
{"press": "AdClose"}
{"ad": "close"}
{"press": "EnableSettingScreen"}
{"dump": "$DIR/after.json"}
)");
    // The close pill waits for the countdown: not shown, which is its own reason, not the ad's.
    EXPECT_EQ(errorCount, 1) << errors.str();
    EXPECT_NE(errors.str().find("script line 5: the button bound to AdClose is not shown"), std::string::npos) << errors.str();
    // The ad gone, the next press reaches the game without a frame between.
    EXPECT_EQ(errors.str().find("an ad covers the screen"), std::string::npos) << errors.str();
}

}  // namespace
