// Hostile input through the engine's touch path, as the window and scripts feed it: broken and
// huge positions, a crowd of fingers, a finger held across a scene reload, and every button tapped
// or pressed in every screen the walk reaches. The board's bookkeeping is checked after every frame
// throughout; afterwards no finger is left down, controls are free once no screen is open, and a
// plain drag still drops a shape.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/PixelBoardAccess.h"
#include "app/BoardInvariants.h"
#include "app/SessionInput.h"
#include "platform/Button.h"
#include "scene/GameScene.h"
#include "tests/TestSupport.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kRows = PixelBoard::numRows;
constexpr int kCols = PixelBoard::numCols;

// The screens that stand over play: while none is open, the player must be able to drag.
constexpr const char* kScreens[] = {"MainMenuCanvas",    "SettingsScreen",   "GameOverScreen",  "ReviveScreen",
                                    "ColorUnlockScreen", "ScoreReachedScreen", "AdBreakScreen", "BombThrowScreen",
                                    "PlayingTutorial",   "TutorialObject",   "InGameReviewScreen"};

struct HostileTouch : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;
    BoardInvariants invariants;
    std::string broken;
    long long boardLoad = -1;
    PixelBoard* board = nullptr;

    void SetUp() override {
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->SetAfterFrame([this] {
            if (!broken.empty()) return;
            if (PixelBoard* b = Board()) {
                const std::string why = invariants.Check(session->GetEngine(), *b);
                if (!why.empty()) broken = "frame " + std::to_string(session->GetEngine().GameClock().FrameCount()) + ": " + why;
            }
        });
        session->RunFrames(2);
    }

    PixelBoard* Board() {
        if (session->SceneLoads() != boardLoad) {
            boardLoad = session->SceneLoads();
            board = FindBoard(session->GetEngine());
        }
        return board;
    }
    Engine& Eng() { return session->GetEngine(); }
    TouchQueue& Touches() { return session->Touches(); }
    Vector2 Screen(Vector2 world) { return WorldToScreen(Eng(), world); }
    Vector2 Holder(int h) { return Screen(layout::kHolderCentres[h]); }

    std::vector<std::string> OpenScreens() {
        std::vector<std::string> open;
        for (const char* name : kScreens)
            if (const SceneObject* o = Eng().Find(name); o && o->ActiveInHierarchy()) open.emplace_back(name);
        return open;
    }
    std::vector<std::string> ShownHandlers() {
        std::set<std::string> shown;
        for (const Button* b : Eng().Buttons().All())
            if (b->Shown()) shown.insert(b->handler);
        return {shown.begin(), shown.end()};
    }
    // Where a finger would hit the shown button bound to `handler`, found the way a finger finds it.
    std::optional<Vector2> TapPoint(const std::string& handler) {
        const Vector2 size{static_cast<float>(session->GetScreen().Width()), static_cast<float>(session->GetScreen().Height())};
        for (float y = 4.0f; y < size.y; y += 16.0f)
            for (float x = 4.0f; x < size.x; x += 16.0f)
                if (const Button* b = Eng().Buttons().ButtonAt({x, y}); b && b->handler == handler) return Vector2{x, y};
        return std::nullopt;
    }
    void Tap(int finger, Vector2 p) {
        Touches().Down(finger, p);
        session->RunFrames(1);
        Touches().Up(finger, p);
        session->RunFrames(1);
    }
    // Out of the main menu, if it is up.
    void StartPlay() {
        for (int i = 0; i < 5 && !OpenScreens().empty(); ++i) {
            bool pressed = false;
            for (const char* h : {"PlayButtonPressed", "TutorialContinueButton"}) pressed = pressed || PressButton(*session, h, nullptr);
            session->RunFrames(30);
            if (!pressed) break;
        }
    }
    // Lets animations and waits run out, for at most `frames` frames, until the board rests.
    void Rest(int frames = 300) {
        for (int i = 0; i < frames && !(Board() && BoardIsIdle(*Board())); ++i) session->RunFrames(1);
        session->RunFrames(10);
    }
    // Full rows of vertical stripes up to `topRow`: nothing settles and nothing matches edge to
    // edge, so the sand stays where it is laid.
    void LayStripes(int topRow) {
        PixelBoard& b = *Board();
        for (int r = 0; r <= topRow; ++r)
            for (int c = 0; c < kCols; ++c)
                if (PixelBoardAccess::cellStates(b)[r][c] == PixelBoard::CellState::Empty) PixelBoardAccess::PlaceGrain(b, r, c, c % 3);
    }

    // After a hostile stream: nothing broke, no finger stays down, and with no screen open the
    // controls are free and a plain drag drops a shape.
    void ExpectPlayable(const std::string& what) {
        Rest();
        EXPECT_EQ(broken, "") << what;
        EXPECT_TRUE(Touches().DownFingers().empty()) << what;
        ASSERT_TRUE(OpenScreens().empty()) << what << ": " << OpenScreens().front();
        ASSERT_NE(Board(), nullptr);
        EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*Board())) << what;
        EXPECT_FALSE(PixelBoardAccess::gameOverFlag(*Board())) << what;
        DragShape(*session, 7, 1, {2.1f, 2.5f});
        EXPECT_FALSE(PixelBoardAccess::shapePixelsList(*Board())->empty()) << what << ": a drag after it dropped nothing";
        Rest();
        EXPECT_EQ(broken, "") << what;
    }
};

TEST_F(HostileTouch, BrokenHugeAndCrowdedTouchesLeaveTheGamePlayable) {
    struct Case {
        const char* name;
        std::function<void(HostileTouch&)> feed;
    };
    const Case cases[] = {
        {"NaN everywhere",
         [](HostileTouch& t) {
             t.Touches().Down(0, {kNaN, kNaN});
             t.Touches().Move(0, {kNaN, 10.0f});
             t.session->RunFrames(1);
             t.Touches().Up(0, {10.0f, kNaN});
             t.session->RunFrames(2);
         }},
        {"a drag from a holder that turns NaN and infinite",
         [](HostileTouch& t) {
             t.Touches().Down(0, t.Holder(0));
             t.session->RunFrames(1);
             t.Touches().Move(0, {kNaN, kNaN});
             t.session->RunFrames(1);
             t.Touches().Move(0, {kInf, -kInf});
             t.session->RunFrames(1);
             t.Touches().Up(0, {kNaN, kInf});
             t.session->RunFrames(2);
         }},
        {"huge positions",
         [](HostileTouch& t) {
             for (Vector2 p : {Vector2{FLT_MAX, FLT_MAX}, Vector2{-FLT_MAX, -FLT_MAX}, Vector2{1e30f, -1e30f}, Vector2{-1e9f, 1e9f}}) {
                 t.Touches().Down(3, t.Holder(2));
                 t.session->RunFrames(1);
                 t.Touches().Move(3, p);
                 t.session->RunFrames(1);
                 t.Touches().Up(3, p);
                 t.session->RunFrames(2);
                 t.Tap(4, p);
             }
         }},
        {"twenty fingers at once, on the holders and all over",
         [](HostileTouch& t) {
             for (int f = 0; f < 20; ++f)
                 t.Touches().Down(f, f < 6 ? t.Holder(f % 3) : Vector2{54.0f * static_cast<float>(f), 96.0f * static_cast<float>(f)});
             t.session->RunFrames(1);
             for (int f = 0; f < 20; ++f) t.Touches().Move(f, t.Screen({0.2f * static_cast<float>(f), 2.5f}));
             t.session->RunFrames(2);
             for (int f = 19; f >= 0; --f) {
                 if (f % 4 == 0) t.Touches().Cancel(f);
                 else t.Touches().Up(f, t.Screen({0.2f * static_cast<float>(f), 2.5f}));
             }
             t.session->RunFrames(3);
         }},
        {"the same finger down twice and up twice in one frame",
         [](HostileTouch& t) {
             t.Touches().Down(5, t.Holder(1));
             t.Touches().Down(5, t.Holder(2));
             t.Touches().Up(5, t.Holder(2));
             t.Touches().Up(5, t.Holder(2));
             t.Touches().Cancel(6);  // a finger that never went down
             t.session->RunFrames(4);
         }},
    };
    StartPlay();
    for (const Case& c : cases) {
        c.feed(*this);
        ExpectPlayable(c.name);
    }
}

TEST_F(HostileTouch, AFingerHeldAcrossASceneReloadPressesAndDropsNothing) {
    StartPlay();
    // One finger dragging a shape, one held on a button of the old scene.
    Touches().Down(0, Holder(0));
    session->RunFrames(1);
    Touches().Move(0, Screen({2.0f, 2.5f}));
    session->RunFrames(1);
    const long long loads = session->SceneLoads();
    Eng().Reload();
    session->RunFrames(1);
    ASSERT_EQ(session->SceneLoads(), loads + 1);
    StartPlay();
    const auto holders = PixelBoardAccess::shapeNumInHolder(*Board());
    Touches().Move(0, Screen({1.0f, 2.5f}));
    session->RunFrames(1);
    Touches().Up(0, Screen({1.0f, 2.5f}));
    session->RunFrames(2);
    EXPECT_TRUE(PixelBoardAccess::shapePixelsList(*Board())->empty()) << "the old scene's drag dropped a shape";
    EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*Board()), holders);
    ExpectPlayable("after the reload");
}

TEST_F(HostileTouch, EveryButtonTappedOrPressedInEveryScreenReached) {
    // A walk that presses, in each set of shown buttons it meets, every handler it has not pressed
    // there yet, alternately by a tap where the button is drawn and by name. When all are done it
    // plays on: a drag, or sand laid to the top so that the game ends (with a score that earns the
    // revive offer), which brings the game-over screens.
    std::map<std::vector<std::string>, std::set<std::string>> pressed;
    std::set<std::string> handlersPressed;
    int sinceNew = 0, step = 0;
    for (; step < 400 && sinceNew < 60 && broken.empty(); ++step) {
        const std::vector<std::string> shown = ShownHandlers();
        auto& done = pressed[shown];
        const std::string* next = nullptr;
        for (const std::string& h : shown)
            if (!done.count(h)) {
                next = &h;
                break;
            }
        if (next) {
            sinceNew = 0;
            done.insert(*next);
            handlersPressed.insert(*next);
            const auto at = step % 2 ? TapPoint(*next) : std::nullopt;
            if (at) Tap(step % 20, *at);
            else PressButton(*session, *next, nullptr);
            session->RunFrames(1 + step % 7);
            continue;
        }
        ++sinceNew;
        PixelBoard* b = Board();
        if (b && OpenScreens().empty() && BoardIsIdle(*b) && !PixelBoardAccess::gameOverFlag(*b)) {
            if (step % 3 == 0) {
                PixelBoardAccess::score(*b) = std::max(PixelBoardAccess::score(*b), 20000);
                LayStripes(kRows - 4);
            } else {
                DragShape(*session, step % 20, step % 3, {0.3f + 0.1f * static_cast<float>(step % 35), 2.5f});
            }
        }
        session->RunFrames(30);
    }
    EXPECT_EQ(broken, "");
    std::size_t pairs = 0;
    for (const auto& [shown, done] : pressed) pairs += done.size();
    std::string all;
    for (const std::string& h : handlersPressed) all += h + " ";
    std::cout << "pressed " << handlersPressed.size() << " handlers in " << pressed.size() << " button sets (" << pairs
              << " presses), " << step << " steps: " << all << "\n";
    // The walk must have reached beyond the first screen: play, game over and back.
    for (const char* h : {"RestartButtonPressed", "HomeButton"}) EXPECT_TRUE(handlersPressed.count(h)) << h << " never shown: " << all;

    // Close whatever is open the way a player would, then play must be free.
    for (int i = 0; i < 20 && !OpenScreens().empty(); ++i) {
        for (const std::string& h : ShownHandlers()) {
            const bool closes = h.find("Close") != std::string::npos || h.find("Continue") != std::string::npos ||
                                h == "PlayButtonPressed" || h == "RestartButtonPressed";
            if (closes && PressButton(*session, h, nullptr)) break;
        }
        Rest(120);
    }
    ExpectPlayable("after the walk");
}

}  // namespace
