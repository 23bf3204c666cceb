// The revive offer after a game over: a rewarded ad brings the game back.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

namespace {

// The offer stands for as long as the board waits before its game-over screen (real time, like that
// wait), then fades and takes itself away, so that the game-over screen that follows shows alone.
constexpr float kOfferSeconds = 5.0f;
constexpr float kPopSeconds = 0.3f;
constexpr float kFadeSeconds = 0.35f;

// Also runs the offer's clock down on the card: the seconds left, and a bar that empties with them.
AnimationClipRef OfferClip(TextLabel& secondsLeft, UiImage& timeBar) {
    auto clip = std::make_shared<AnimationClip>(*Clip("Start", kOfferSeconds, ClipTime::Real, [&secondsLeft, &timeBar](SceneObject& o, float t) {
        const float seconds = t * kOfferSeconds;
        const float in = std::min(1.0f, seconds / kPopSeconds);
        const float out = std::clamp((kOfferSeconds - seconds) / kFadeSeconds, 0.0f, 1.0f);
        const float s = 0.92f + 0.08f * in;
        o.SetLocalScale({s, s});
        o.SetAlpha(t >= 1.0f ? 1.0f : std::min(in, out));  // hidden at the end, it comes back whole when shown
        const float left = std::max(0.0f, kOfferSeconds - seconds);
        secondsLeft.text = std::to_string(static_cast<int>(std::ceil(left)));
        timeBar.fillAmount = left / kOfferSeconds;
    }));
    clip->hideAtEnd = true;
    return clip;
}

}  // namespace

void BuildReviveScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "ReviveScreen", {0, 0}, {900, 1000}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    // How long the offer has left, running down over its five seconds.
    TextLabel& secondsLeft = ui.Text(&card, "ReviveSecondsLeft", {0, 370}, "5", 56, kPaperMuted, true);
    ui.Box(&card, "ReviveTimeTrack", {0, 310}, {560, 16}, kPanelLight, 8);
    auto& timeBar = *ui.Box(&card, "ReviveTimeBar", {0, 310}, {560, 16}, kGold, 8).GetComponent<UiImage>();
    screen.Clips().AddTrigger("Start", OfferClip(secondsLeft, timeBar));
    ui.Text(&card, "ReviveTitle", {0, 200}, "Continue?", 80, kPaper, true);
    SceneObject& watchAd = ui.Box(&card, "ReviveWatchAdButton", {0, -150}, {560, 140}, kGo, 40);
    ui.Text(&watchAd, "ReviveWatchAdLabel", {30, 0}, "Watch an ad to revive", 44, kPaper, true);
    BindButton(watchAd, "ReviveWatchAdButton", [&canvas] { canvas.ReviveWatchAdButton(); });
    ui.Icon(&watchAd, "ReviveWatchAdIcon", {-228, 0}, 56, icons.video, kPaper);
    ui.Icon(&card, "ReviveHeart", {0, 40}, 150, icons.restart, kGo);
    // Declining goes to the game-over screen at once, as the end of the wait would.
    SceneObject& decline = ui.Pill(&card, "ReviveNoThanksBtn", {0, -350}, {360, kFingerSize}, kPanelLight, "No thanks", nullptr, 100);
    BindButton(decline, "ReviveNoThanksButton", [&canvas] { canvas.ReviveNoThanksButton(); });
    board.ReviveScreen = canvas.ReviveScreen = &screen.Finish();
}

}  // namespace builders
