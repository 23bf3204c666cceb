// Every button and every holder is big enough for a finger on a phone: at least 48 CSS pixels each
// way on a 412 x 915 page, measured on the real scene as the hit test lays it out, screen by screen
// as a player opens them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/HolderGeometry.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/GameSession.h"
#include "app/SessionInput.h"
#include "engine/Button.h"
#include "engine/FixedScreen.h"
#include "services/LocalAdService.h"
#include "tests/TestSupport.h"

namespace {

// A phone page in CSS pixels; the game draws in the 9:16 frame that fits it, one screen pixel a CSS
// pixel.
constexpr int kPageWidth = 412, kPageHeight = 915;
constexpr float kFingerPx = 48.0f;

struct TouchTargets : ::testing::Test {
    TempDir dir;
    FixedScreen screen{GameFrameFor(kPageWidth, kPageHeight).width, GameFrameFor(kPageWidth, kPageHeight).height};
    std::unique_ptr<GameSession> session;
    std::map<std::string, std::string> small;  // object name to where it was found and its size
    std::set<std::string> measured;             // handlers measured on some screen
    std::set<std::string> overlaps;             // where two touch targets share a point

    void SetUp() override {
        SessionConfig config;
        config.dataDir = dir.Path();
        config.screen = &screen;
        config.playerPrompts = true;  // the permission prompt and the store's dialog wait for taps
        config.recordGames = true;    // so that the game just ended can be watched
        std::string error;
        session = GameSession::Create(config, &error);
        ASSERT_TRUE(session) << error;
    }
    Scene& GetScene() { return session->GetEngine(); }

    static std::string Size(float w, float h) {
        std::ostringstream s;
        s.precision(3);
        s << w << " x " << h << " CSS px";
        return s.str();
    }
    struct Placed {
        std::string name;
        Vector2 centre, half;  // screen pixels
    };
    static bool Overlap(const Placed& a, const Placed& b) {
        return std::fabs(a.centre.x - b.centre.x) < a.half.x + b.half.x && std::fabs(a.centre.y - b.centre.y) < a.half.y + b.half.y;
    }
    void NoOverlaps(const std::string& where, const std::vector<Placed>& placed) {
        for (std::size_t i = 0; i < placed.size(); ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                if (Overlap(placed[i], placed[j])) overlaps.insert(where + ": " + placed[i].name + " and " + placed[j].name);
    }
    // Every button a finger could press now (a tap on its centre would), as the hit test lays it out;
    // no two of them may share a point, or one tap would be meant for both.
    std::vector<Placed> Measure(const std::string& where) {
        const ButtonRouter& router = session->GetEngine().Buttons();
        std::vector<Placed> placed;
        for (Button* b : router.All()) {
            if (b->handler.empty() || !router.Reachable(*b)) continue;  // a covering screen's backdrop only swallows taps
            const auto box = router.BoxOf(*b);
            if (!box || router.ButtonAt(box->centre) != b) continue;
            measured.insert(b->handler);
            placed.push_back({b->Object().Name(), box->centre, box->half});
            const float w = 2.0f * box->half.x, h = 2.0f * box->half.y;
            if (w < kFingerPx || h < kFingerPx) small.emplace(b->Object().Name(), where + ": " + Size(w, h));
        }
        NoOverlaps(where, placed);
        return placed;
    }
    // The holders' touch squares, beside the buttons of play: a finger on a holder presses nothing.
    void MeasureHolders(std::vector<Placed> placed) {
        for (int i = 0; i < holders::kCount; ++i) {
            const holders::Square& s = holders::kTouchSquares[i];
            const Vector2 a = WorldToScreen(GetScene(), {s.minX, s.minY}), b = WorldToScreen(GetScene(), {s.maxX, s.maxY});
            const float w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
            const std::string name = "holder " + std::to_string(i);
            if (w < kFingerPx || h < kFingerPx) small.emplace(name, "play: " + Size(w, h));
            placed.push_back({name, {0.5f * (a.x + b.x), 0.5f * (a.y + b.y)}, {0.5f * w, 0.5f * h}});
        }
        NoOverlaps("play", placed);
    }
    void Press(const std::string& handler) {
        std::string why;
        ASSERT_TRUE(PressButton(*session, handler, &why)) << handler << ": " << why;
    }
    void Seconds(double s) { session->RunFrames(static_cast<long long>(std::ceil(s * 30.0))); }
    void WaitFor(const char* object, int frames = 600) {
        for (int n = 0; n < frames && !IsShown(GetScene(), object); ++n) session->RunFrame();
        ASSERT_TRUE(IsShown(GetScene(), object)) << object;
    }
};

TEST_F(TouchTargets, EveryButtonAndHolderIsAFingerWideOnAPhonePage) {
    // The fourth start of the app: the review prompt on the menu, the permission prompt over it.
    session->Prefs().SetInt("LaunchNumber", 6);
    session->Prefs().SetInt("TutorialPassed", 1);  // the first game's hint hides the toolbar until a drop
    session->Ads().SetFill(true, true);
    session->LoadScene();
    Seconds(1.0);
    WaitFor("PermissionPrompt");
    Measure("permission prompt");
    ASSERT_NO_FATAL_FAILURE(Press("PermissionAllow"));
    Seconds(1.0);
    Measure("review prompt on the menu");
    ASSERT_NO_FATAL_FAILURE(Press("RateButton"));
    WaitFor("StoreReviewPlaceholder");
    Measure("store review dialog");
    ASSERT_NO_FATAL_FAILURE(Press("StoreReviewClose"));
    Seconds(1.0);

    Measure("menu");
    ASSERT_NO_FATAL_FAILURE(Press("OpenStats"));
    Seconds(0.5);
    Measure("stats");
    ASSERT_NO_FATAL_FAILURE(Press("CloseStats"));
    Seconds(0.5);

    // The tutorial opens before a first game; its Continue shows after 6 seconds.
    ASSERT_NO_FATAL_FAILURE(Press("PlayButtonPressed"));
    Seconds(6.5);
    Measure("tutorial");
    ASSERT_NO_FATAL_FAILURE(Press("TutorialContinueButton"));
    WaitFor("GemAwardButton");
    Seconds(0.5);
    MeasureHolders(Measure("play"));

    ASSERT_NO_FATAL_FAILURE(Press("EnableSettingScreen"));
    Seconds(0.5);
    Measure("settings");
    ASSERT_NO_FATAL_FAILURE(Press("RestartButton"));
    Seconds(0.5);
    Measure("restart confirm");
    ASSERT_NO_FATAL_FAILURE(Press("RestartCancelButton"));
    Seconds(0.5);
    ASSERT_NO_FATAL_FAILURE(Press("CloseSettingsScreen"));
    Seconds(0.5);

    // A rewarded ad for gems: its Close and Skip.
    ASSERT_NO_FATAL_FAILURE(Press("GemRewardButton"));
    Seconds(1.0);
    Measure("rewarded ad counting down");
    WaitFor("AdCloseBtn");
    Measure("rewarded ad over");
    ASSERT_NO_FATAL_FAILURE(Press("AdClose"));
    Seconds(0.5);

    // A clear that reaches both the first milestone and the first new colour: the milestone's card
    // over the colour's.
    PixelBoard* board = FindBoard(GetScene());
    ASSERT_NE(board, nullptr);
    PixelBoardAccess::score(*board) = 52000;
    session->RunFrame();
    Seconds(1.0);
    Measure("milestone over the new colour");
    ASSERT_NO_FATAL_FAILURE(Press("ScoreReachedScreenContinueButton"));
    Seconds(1.0);
    Measure("new colour");
    ASSERT_NO_FATAL_FAILURE(Press("ColorUnlockScreenContinueButton"));
    Seconds(1.0);
    ASSERT_EQ(GetScene().Overlays().TopLayer(), 0);

    // The board fills up: the revive offer, then the game-over card, then that game watched.
    while (!session->Ads().IsRewardedAvailable()) session->RunFrame();
    PixelBoardAccess::score(*board) = 60000;
    PixelBoardAccess::gameOverFlag(*board) = true;
    WaitFor("ReviveScreen");
    Seconds(0.5);
    Measure("revive offer");
    ASSERT_NO_FATAL_FAILURE(Press("ReviveNoThanksButton"));
    WaitFor("GameOverScreen");
    Seconds(4.0);
    Measure("game over");
    ASSERT_NO_FATAL_FAILURE(Press("WatchBestGame"));
    WaitFor("PlaybackControls");
    Seconds(1.0);
    Measure("playback bar");

    std::ostringstream report;
    for (const auto& [name, what] : small) report << "\n  " << name << " (" << what << ")";
    EXPECT_TRUE(small.empty()) << "under " << kFingerPx << " CSS px on a " << kPageWidth << " x " << kPageHeight
                               << " page:" << report.str();
    for (const std::string& overlap : overlaps) ADD_FAILURE() << "touch targets overlap on " << overlap;
    // The walk reached every button the scene binds.
    for (Button* b : session->GetEngine().Buttons().All())
        if (!b->handler.empty()) {
            EXPECT_TRUE(measured.count(b->handler)) << b->handler << " (" << b->Object().Name() << ") was never shown";
        }
}

}  // namespace
