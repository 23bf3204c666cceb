// What covers the board: the screens, dialogs and ads open over the game, drawn on top in the order
// they opened, the top one alone taking taps, and the board's controls blocked while any is up.
#include <gtest/gtest.h>

#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "backends/sdl/SdlOffscreen.h"
#include "engine/UiLayout.h"
#include "engine/Button.h"
#include "engine/Overlays.h"
#include "platform/Preferences.h"
#include "tests/TestSupport.h"

namespace {

// The game on its main menu after a few starts, when the review prompt slides in over it.
struct ReviewOverMenu : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;

    void Open(bool rated) {
        session.reset();
        session = StartSession(dir.Path(), 1, false);
        ASSERT_TRUE(session);
        session->Prefs().SetInt("LaunchNumber", 6);
        if (rated) session->Prefs().SetInt("PlayerRatedKey", 1);
        else session->Prefs().DeleteKey("PlayerRatedKey");
        session->RunFrames(30);  // the prompt has slid in
    }
    Engine& Game() { return session->GetEngine(); }
    // A point of the menu's PLAY pill that the prompt's card covers but none of its buttons does.
    Vector2 UnderTheCard() {
        const CanvasFit fit = CanvasFit::Of({1080, 1920}, 1080, 1920);
        return fit.ToScreen({-40, -220});
    }
};

TEST_F(ReviewOverMenu, ThePromptIsDrawnOverTheMenuAndATapOnItNeverReachesPlay) {
    Open(false);
    SceneObject* prompt = Game().Find("InGameReviewScreen");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(Game().Overlays().Top(), prompt);
    Button* play = Game().Buttons().FindShown("PlayButtonPressed");
    ASSERT_NE(play, nullptr);
    const auto box = Game().Buttons().BoxOf(*play);
    ASSERT_TRUE(box);
    ASSERT_LT(std::abs(UnderTheCard().x - box->centre.x), box->half.x);
    ASSERT_LT(std::abs(UnderTheCard().y - box->centre.y), box->half.y);
    EXPECT_EQ(Game().Buttons().ButtonAt(UnderTheCard()), nullptr) << "PLAY is under the card";
    Button* later = Game().Buttons().FindShown("LaterButton");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(Game().Buttons().ButtonAt(Game().Buttons().BoxOf(*later)->centre), later);

    // The card is what is seen there, not the PLAY pill showing through it.
    std::string error;
    auto view = OffscreenView::Create(1080, 1920, &error);
    ASSERT_TRUE(view) << error;
    view->Draw(Game());
    const std::uint32_t withCard = view->PixelAt(static_cast<int>(UnderTheCard().x), static_cast<int>(UnderTheCard().y));
    Open(true);
    ASSERT_FALSE(Game().Overlays().Covers());
    view->Draw(Game());
    const std::uint32_t withoutCard = view->PixelAt(static_cast<int>(UnderTheCard().x), static_cast<int>(UnderTheCard().y));
    EXPECT_NE(withCard, withoutCard);
}

TEST_F(ReviewOverMenu, PlayTakesThePromptAwayWithTheMenuAndTheBoardIsFree) {
    Open(false);
    session->Prefs().SetInt("TutorialSeen", 1);
    Game().Buttons().QueuePress("PlayButtonPressed");
    session->RunFrames(2);
    EXPECT_FALSE(Game().Overlays().Covers());
    auto* board = FindComponent<PixelBoard>(Game(), "PixelBoard");
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_EQ(Game().Find("InGameReviewScreen")->GetComponent<Animation>()->CurrentState(), "SlideOut");
    EXPECT_FALSE(session->Prefs().HasKey("PlayerRatedKey"));
}

// The stack itself: the newest on top, a reopened screen raised, a closed one gone wherever it was,
// and the controls blocked exactly while anything is open.
TEST(OverlayStack, TheNewestIsOnTopAndTheBoardIsBlockedWhileAnyIsOpen) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    ASSERT_TRUE(session);
    session->RunFrames(1);
    Engine& scene = session->GetEngine();
    OverlayStack& stack = scene.Overlays();
    auto* board = FindComponent<PixelBoard>(scene, "PixelBoard");
    SceneObject& settings = *scene.Find("SettingsScreen");
    SceneObject& help = *scene.Find("TutorialObject");
    SceneObject& card = *settings.Children().front();

    stack.Open(settings);
    stack.Open(help);
    EXPECT_EQ(stack.Top(), &help);
    EXPECT_EQ(OverlayStack::LayerOf(card), 1) << "a screen's children are drawn in its layer";
    EXPECT_EQ(OverlayStack::LayerOf(help), 2);
    stack.Open(settings);
    EXPECT_EQ(stack.Top(), &settings) << "reopened: raised to the top";
    EXPECT_EQ(OverlayStack::LayerOf(card), 2);
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
    stack.Close(help);
    stack.Close(help);
    EXPECT_EQ(stack.Stack().size(), 1u);
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
    stack.Close(settings);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    EXPECT_EQ(OverlayStack::LayerOf(card), 0);

    // A reload empties it: nothing of the old scene covers the new one.
    stack.Open(settings);
    scene.Reload();
    session->RunFrames(1);
    EXPECT_FALSE(scene.Overlays().Covers());
}

}  // namespace
