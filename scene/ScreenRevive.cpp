// The revive offer after a game over: a rewarded ad brings the game back.
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

void BuildReviveScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "ReviveScreen", {0, 0}, {900, 900}, kPanel, 40.0f, Entrance::Pop);
    screen.Clips().AddTrigger("Start", Clip("Start", 0.3f, ClipTime::Real));
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Text(&card, "ReviveTitle", {0, 200}, "Continue?", 80, kPaper, true);
    SceneObject& watchAd = ui.Box(&card, "ReviveWatchAdButton", {0, -150}, {560, 140}, kGo, 40);
    ui.Text(&watchAd, "ReviveWatchAdLabel", {30, 0}, "Watch an ad to revive", 44, kPaper, true);
    BindButton(watchAd, "ReviveWatchAdButton", [&canvas] { canvas.ReviveWatchAdButton(); });
    ui.Icon(&watchAd, "ReviveWatchAdIcon", {-228, 0}, 56, icons.video, kPaper);
    ui.Icon(&card, "ReviveHeart", {0, 40}, 150, icons.restart, kGo);
    board.ReviveScreen = canvas.ReviveScreen = &screen.Finish();
}

}  // namespace builders
