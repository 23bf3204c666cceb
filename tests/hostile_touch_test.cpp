// Hostile input through the engine's touch path, as the window and scripts feed it: broken and
// huge positions, a crowd of fingers, a finger held across a scene reload, and every button tapped
// in every screen a player can reach. The board's bookkeeping is checked after every frame
// throughout; afterwards no finger is left down, and once the screens are closed the way a player
// closes them, the controls are free and a plain drag drops a shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/PixelBoardAccess.h"
#include "app/BoardInvariants.h"
#include "app/SessionInput.h"
#include "app/StateDump.h"
#include "engine/Button.h"
#include "scene/GameScene.h"
#include "services/LocalAdService.h"
#include "services/VirtualDateTime.h"
#include "tests/TestSupport.h"
#include "Scripts/PlayerInputManager.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;

// The screens that stand over play, as the player sees them: while one is shown the board may be
// held; once none is, the player must be able to drag. The guided first game is play with hints
// and is not among them.
constexpr const char* kScreens[] = {"MainMenuCanvas",    "SettingsScreen",     "GameOverScreen",  "ReviveScreen",
                                    "ColorUnlockScreen", "ScoreReachedScreen", "AdBreakScreen",   "BombThrowScreen",
                                    "TutorialObject",    "InGameReviewScreen", "AdPlaceholder",   "RestartConfirmScreen",
                                    "StatsScreen",       "PlaybackScreen"};

// What a player taps to leave each screen, in the order tried.
constexpr const char* kClosers[] = {"AdClose",
                                    "LeavePlayback",
                                    "RestartCancelButton",
                                    "TutorialContinueButton",
                                    "CloseSettingsScreen",
                                    "ScoreReachedScreenContinueButton",
                                    "ColorUnlockScreenContinueButton",
                                    "LaterButton",
                                    "CloseStats",
                                    "PlayButtonPressed",
                                    "RestartButtonPressed"};

struct Hostile : ::testing::Test {
    std::unique_ptr<GameSession> session;
    std::unique_ptr<TempDir> dir;
    BoardInvariants invariants;
    std::string broken;
    long long boardLoad = -1;
    PixelBoard* board = nullptr;

    // A fresh install on its main menu, the tutorial and guided game already behind the player
    // unless `prefs` says otherwise (-1: no such key); `prefs` go into the store before the scene
    // is built.
    void Start(std::vector<std::pair<const char*, int>> prefs = {}) {
        session.reset();
        dir = std::make_unique<TempDir>();
        broken.clear();
        boardLoad = -1;
        SessionConfig config;
        config.dataDir = dir->Path();
        std::string error;
        session.reset();  // a folder has one running game: the last one lets it go first
        session = GameSession::Create(config, &error);
        ASSERT_TRUE(session) << error;
        session->Prefs().SetInt("TutorialSeen", 1);
        session->Prefs().SetInt("TutorialPassed", 1);
        for (const auto& [key, value] : prefs) {
            if (value < 0) session->Prefs().DeleteKey(key);
            else session->Prefs().SetInt(key, value);
        }
        session->LoadScene();
        session->SetAfterFrame([this] {
            if (!broken.empty()) return;
            if (PixelBoard* b = Board()) {
                const std::string why = invariants.Check(Eng(), *b);
                if (!why.empty()) broken = "frame " + std::to_string(Eng().GameClock().FrameCount()) + ": " + why;
            }
        });
        session->RunFrames(2);
    }

    PixelBoard* Board() {
        if (session->SceneLoads() != boardLoad) {
            boardLoad = session->SceneLoads();
            board = FindBoard(Eng());
            invariants.NewBoard();
        }
        return board;
    }
    Engine& Eng() { return session->GetEngine(); }
    TouchQueue& Touches() { return session->Touches(); }
    Vector2 Screen(Vector2 world) { return WorldToScreen(Eng(), world); }
    Vector2 Holder(int h) { return Screen(layout::kHolderCentres[h]); }
    void Frames(long long n) { session->RunFrames(n); }

    bool Shown(const char* name) {
        const SceneObject* o = Eng().Find(name);
        return o && ShownToPlayer(*o, Eng().GetScreen());
    }
    std::vector<std::string> OpenScreens() {
        std::vector<std::string> open;
        for (const char* name : kScreens)
            if (Shown(name)) open.emplace_back(name);
        return open;
    }
    // The handlers a finger or a press by name can reach now, in scene order, each once.
    std::vector<std::string> Reachable() {
        std::vector<std::string> handlers;
        for (const Button* b : Eng().Buttons().All())
            if (Eng().Buttons().Reachable(*b) && std::find(handlers.begin(), handlers.end(), b->handler) == handlers.end())
                handlers.push_back(b->handler);
        return handlers;
    }
    bool IsReachable(const std::string& handler) {
        for (const Button* b : Eng().Buttons().All())
            if (b->handler == handler && Eng().Buttons().Reachable(*b)) return true;
        return false;
    }
    // Where a finger lands on the reachable button bound to `handler`: its centre, or else the
    // first point of a grid over it that no button drawn above it takes.
    std::optional<Vector2> TapPoint(const std::string& handler) {
        for (const Button* b : Eng().Buttons().All()) {
            if (b->handler != handler || !Eng().Buttons().Reachable(*b)) continue;
            const auto box = Eng().Buttons().BoxOf(*b);
            if (!box) continue;
            for (float fy : {0.0f, -0.4f, 0.4f, -0.8f, 0.8f})
                for (float fx : {0.0f, -0.4f, 0.4f, -0.8f, 0.8f}) {
                    const Vector2 p{box->centre.x + fx * box->half.x, box->centre.y + fy * box->half.y};
                    if (const Button* top = Eng().Buttons().ButtonAt(p); top == b) return p;
                }
        }
        return std::nullopt;
    }
    void Tap(int finger, Vector2 p) {
        Touches().Down(finger, p);
        Frames(1);
        Touches().Up(finger, p);
        Frames(1);
    }
    // A finger on the button where it is drawn; a button covered by another is pressed by name,
    // as a script can.
    void Press(const std::string& handler, int finger = 0) {
        if (const auto at = TapPoint(handler)) Tap(finger, *at);
        else PressButton(*session, handler, nullptr);
    }

    // Waits for animations and timers to run out, for at most `frames`, until `done`.
    void RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Frames(1);
    }
    void Rest(int frames = 300) {
        RunUntil([this] { return Board() && BoardIsIdle(*Board()); }, frames);
        Frames(10);
    }
    // Sand to just below the top rows that end the game, in vertical stripes that neither settle
    // nor match edge to edge, then one shape dropped on it: the game is over.
    void FillToTheTop() {
        PixelBoard& b = *Board();
        for (int r = 0; r < kRows - 20; ++r)
            for (int c = 0; c < kCols; ++c)
                if (b.CellGrid().States()[r][c] == PixelBoard::CellState::Empty) PixelBoardAccess::PlaceGrain(b, r, c, c % 3);
        DragShape(*session, 9, 0, {2.1f, 2.5f});
    }

    // Out of the menu into play.
    void Play() {
        ASSERT_TRUE(PressButton(*session, "PlayButtonPressed", nullptr));
        Frames(30);
    }
    // Leaves every screen the way a player would: the ad closed, each screen's own way out tapped,
    // a bought bomb thrown onto the board, and waits where the game makes the player wait (a game
    // that is ending shows its game-over screen some seconds later).
    void CloseEverything() {
        const auto ending = [this] { return Board() && PixelBoardAccess::gameOverFlag(*Board()); };
        for (int i = 0; i < 80 && (!OpenScreens().empty() || ending()); ++i) {
            bool acted = false;
            for (const char* h : kClosers)
                if (IsReachable(h)) {
                    Press(h, 11);
                    acted = true;
                    break;
                }
            if (!acted && Shown("BombThrowScreen")) Tap(12, Screen({2.1f, 1.0f}));
            Frames(20);
        }
    }

    // After a hostile stream: nothing broke, no finger stays down, and with the screens closed the
    // controls are free and a plain drag drops a shape.
    void ExpectPlayable(const std::string& what) {
        CloseEverything();
        Rest();
        EXPECT_EQ(broken, "") << what;
        EXPECT_TRUE(Touches().DownFingers().empty()) << what;
        const auto open = OpenScreens();
        ASSERT_TRUE(open.empty()) << what << ": " << open.front() << " stays open";
        ASSERT_NE(Board(), nullptr);
        ASSERT_FALSE(PixelBoardAccess::gameOverFlag(*Board())) << what;
        EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*Board())) << what << ": the controls stay blocked";
        EXPECT_EQ(Eng().GameClock().TimeScale(), 1.0f) << what << ": time stays stopped";
        // Sand laid low so that a drop has room whatever the stream left behind.
        Frames(5);
        if (session->Prefs().GetInt("TapToPlace") == 1) {
            // The settings switch turned tap to place on: a shape is placed by taps, not dragged.
            // A tap on the holder, then on the board until it drops (at once where the preview stands).
            const auto* input = FindComponent<PlayerInputManager>(Eng(), "PlayerInputManager");
            ASSERT_NE(input, nullptr);
            const auto tap = [&](Vector2 at) {
                Touches().Down(7, WorldToScreen(Eng(), at));
                Frames(1);
                Touches().Up(7, WorldToScreen(Eng(), at));
                Frames(3);
            };
            tap(layout::kHolderCentres[1]);
            EXPECT_TRUE(input->TapHolding()) << what;
            for (int i = 0; i < 2 && input->TapHolding(); ++i) tap({2.1f, 2.5f});
        } else {
            DragShape(*session, 7, 1, {2.1f, 2.5f});
        }
        EXPECT_FALSE(PixelBoardAccess::shapePixelsList(*Board())->empty()) << what << ": a drag after it dropped nothing";
        Rest();
        EXPECT_EQ(broken, "") << what;
    }

    // Broken, huge and crowded touches, all in a few frames.
    void Barrage() {
        Touches().Down(0, {kNaN, kNaN});
        Touches().Move(0, {kNaN, 10.0f});
        Touches().Down(1, Holder(0));
        Frames(1);
        Touches().Up(0, {10.0f, kNaN});
        Touches().Move(1, {kInf, -kInf});
        Frames(1);
        Touches().Move(1, {FLT_MAX, -FLT_MAX});
        Frames(1);
        Touches().Up(1, {kNaN, kInf});
        Frames(1);
        for (Vector2 p : {Vector2{FLT_MAX, FLT_MAX}, Vector2{-FLT_MAX, -FLT_MAX}, Vector2{1e30f, -1e30f}, Vector2{-1e9f, 1e9f}})
            Tap(2, p);
        // Twenty fingers at once, on the holders and all over the screen; some slide, some cancel.
        for (int f = 0; f < 20; ++f)
            Touches().Down(f, f < 6 ? Holder(f % 3) : Vector2{54.0f * static_cast<float>(f), 96.0f * static_cast<float>(f)});
        Frames(1);
        for (int f = 0; f < 20; ++f) Touches().Move(f, Screen({0.2f * static_cast<float>(f), 2.5f}));
        Frames(2);
        for (int f = 19; f >= 0; --f) {
            if (f % 4 == 0) Touches().Cancel(f);
            else Touches().Up(f, Screen({0.2f * static_cast<float>(f), 2.5f}));
        }
        // The same finger down twice and up twice in one frame, and one that never went down.
        Touches().Down(5, Holder(1));
        Touches().Down(5, Holder(2));
        Touches().Up(5, Holder(2));
        Touches().Up(5, Holder(2));
        Touches().Cancel(6);
        Frames(4);
    }
};

// Every screen the player can reach, and how to get there from a fresh start.
struct ScreenState {
    const char* name;
    const char* screen;  // the screen that must be shown once reached; nullptr for plain play
    std::function<void(Hostile&)> reach;
};

void Reach(Hostile& t, const char* screen, int frames = 400) {
    t.RunUntil([&] { return t.Shown(screen); }, frames);
    t.Frames(20);  // slid all the way in
}

const ScreenState kStates[] = {
    {"main menu", "MainMenuCanvas", [](Hostile& t) { t.Start(); }},
    {"first tutorial", "TutorialObject",
     [](Hostile& t) {
         t.Start({{"TutorialSeen", -1}});
         t.Play();
         t.Frames(200);  // its continue button shows after six seconds
     }},
    {"guided first game", "PlayingTutorial",
     [](Hostile& t) {
         t.Start({{"TutorialPassed", 0}});
         t.Play();
     }},
    {"play", nullptr,
     [](Hostile& t) {
         t.Start();
         t.Play();
     }},
    {"help", "TutorialObject",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.Press("HelpButton");
     }},
    {"settings", "SettingsScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.Press("EnableSettingScreen");
     }},
    {"throw screen", "BombThrowScreen",
     [](Hostile& t) {
         t.Start({{"Gems", 500}});
         t.Play();
         t.Press("BuyBomb");
     }},
    {"milestone", "ScoreReachedScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         PixelBoardAccess::score(*t.Board()) = 26000;
         Reach(t, "ScoreReachedScreen");
     }},
    {"colour unlock", "ColorUnlockScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         PixelBoardAccess::nextScoreTarget(*t.Board()) = 75000;
         PixelBoardAccess::score(*t.Board()) = 50000;
         Reach(t, "ColorUnlockScreen");
     }},
    {"ad break", "AdBreakScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.session->VirtualClock()->Shift(600.0);
         Reach(t, "AdBreakScreen");
     }},
    {"interstitial ad", "AdPlaceholder",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.session->VirtualClock()->Shift(600.0);
         Reach(t, "AdPlaceholder");
     }},
    {"rewarded ad", "AdPlaceholder",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.Frames(60);  // the rewarded ad loads
         t.Press("GemRewardButton");
         Reach(t, "AdPlaceholder");
     }},
    {"review", "InGameReviewScreen",
     [](Hostile& t) {
         t.Start({{"LaunchNumber", 6}});
         Reach(t, "InGameReviewScreen");
     }},
    {"game over", "GameOverScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.FillToTheTop();
         Reach(t, "GameOverScreen");
     }},
    {"revive", "ReviveScreen",
     [](Hostile& t) {
         t.Start();
         t.Play();
         t.Frames(60);  // the rewarded ad loads
         PixelBoardAccess::nextScoreTarget(*t.Board()) = 50000;
         PixelBoardAccess::score(*t.Board()) = 20000;
         t.FillToTheTop();
         Reach(t, "ReviveScreen");
     }},
};

class EveryScreen : public Hostile, public ::testing::WithParamInterface<std::size_t> {
protected:
    const ScreenState& State() const { return kStates[GetParam()]; }
    // Reaches the state afresh and checks that it was reached.
    bool Enter() {
        State().reach(*this);
        if (State().screen && !Shown(State().screen)) {
            ADD_FAILURE() << State().name << ": " << State().screen << " was never shown";
            return false;
        }
        return true;
    }
};

// Each button the screen shows, tapped alone; meanwhile every other handler of the scene is
// refused by name.
TEST_P(EveryScreen, EachButtonTappedAloneLeavesTheGamePlayable) {
    if (!Enter()) return;
    const std::vector<std::string> handlers = Reachable();
    if (handlers.empty()) ExpectPlayable(State().name);
    for (const std::string& handler : handlers) {
        SCOPED_TRACE(std::string(State().name) + ", " + (handler.empty() ? "the ad's cover" : handler));
        if (!Enter()) return;
        for (const Button* b : Eng().Buttons().All()) {
            if (IsReachable(b->handler)) continue;
            EXPECT_FALSE(PressButton(*session, b->handler, nullptr)) << b->handler << " pressed while not shown";
        }
        Press(handler, 3);
        Frames(40);
        ExpectPlayable("after " + handler);
    }
}

// Hostile touches over the screen, then every button shown after them tapped in turn, each as soon
// as the one before it has been handled, whatever the taps before it opened or closed.
TEST_P(EveryScreen, ABarrageThenEveryButtonInTurnLeavesTheGamePlayable) {
    if (!Enter()) return;
    Barrage();
    EXPECT_EQ(broken, "");
    // Buttons that the taps before bring up (the settings' own, a reload's menu) are tapped too.
    std::vector<std::string> pressed;
    for (int i = 0; i < 30; ++i) {
        const std::vector<std::string> now = Reachable();
        const auto next = std::find_if(now.begin(), now.end(), [&](const std::string& h) {
            return std::find(pressed.begin(), pressed.end(), h) == pressed.end();
        });
        if (next == now.end()) break;
        Press(*next, static_cast<int>(pressed.size() % 20));
        pressed.push_back(*next);
        Frames(3);
    }
    std::string all;
    for (const std::string& h : pressed) all += (h.empty() ? "(cover)" : h) + " ";
    ExpectPlayable(std::string(State().name) + ", after " + all);
}

INSTANTIATE_TEST_SUITE_P(Hostile, EveryScreen, ::testing::Range<std::size_t>(0, std::size(kStates)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char* c = kStates[info.param].name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(Hostile, AFingerHeldAcrossASceneReloadPressesAndDropsNothing) {
    Start();
    Play();
    // One finger dragging a shape, one held on the settings button of the old scene.
    Touches().Down(0, Holder(0));
    const auto settings = TapPoint("EnableSettingScreen");
    ASSERT_TRUE(settings);
    Touches().Down(1, *settings);
    Frames(1);
    Touches().Move(0, Screen({2.0f, 2.5f}));
    Frames(1);
    const long long loads = session->SceneLoads();
    Eng().Reload();
    Frames(1);
    ASSERT_EQ(session->SceneLoads(), loads + 1);
    Play();
    const auto holders = PixelBoardAccess::shapeNumInHolder(*Board());
    Touches().Move(0, Screen({1.0f, 2.5f}));
    Frames(1);
    Touches().Up(0, Screen({1.0f, 2.5f}));
    Touches().Up(1, *settings);
    Frames(2);
    EXPECT_TRUE(PixelBoardAccess::shapePixelsList(*Board())->empty()) << "the old scene's drag dropped a shape";
    EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*Board()), holders);
    EXPECT_FALSE(Shown("SettingsScreen")) << "a finger that went down on the old scene pressed a button of the new one";
    ExpectPlayable("after the reload");
}

// Taps that once took a bought bomb's gems for nothing: a restart before the throw, and a purchase
// on the game-over screen, after the game had already given the last bomb's cost back.
TEST_F(Hostile, NoTapLosesTheGemsOfABombThatIsNeverThrown) {
    struct Case {
        const char* name;
        std::function<void(Hostile&)> taps;
    };
    const Case cases[] = {
        {"bought, then restarted from the settings",
         [](Hostile& t) {
             t.Press("BuyBomb");
             ASSERT_TRUE(t.Shown("BombThrowScreen"));
             t.Press("EnableSettingScreen");
             t.Press("RestartButton");
             t.Press("RestartConfirmButton");
         }},
        {"bought on the game-over screen, then played again",
         [](Hostile& t) {
             t.FillToTheTop();
             Reach(t, "GameOverScreen");
             t.Press("BuyBomb");
             EXPECT_FALSE(t.Shown("BombThrowScreen")) << "a bomb sold for a game that is over";
             t.Press("RestartButtonPressed");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"Gems", 500}});
        Play();
        c.taps(*this);
        Frames(40);
        EXPECT_EQ(session->Prefs().GetInt("Gems"), 500);
        ExpectPlayable(c.name);
        EXPECT_EQ(session->Prefs().GetInt("Gems"), 500);
    }
}

}  // namespace
