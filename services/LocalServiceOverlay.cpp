#include "services/LocalServiceOverlay.h"

#include <cmath>
#include <string>

#include "engine/Overlays.h"
#include "platform/UiBuilder.h"
#include "services/LocalAdService.h"
#include "services/LocalReviewService.h"
#include "services/StoredPermissions.h"

namespace {

const Color kInk = Color::Hex(0x1C1E2B);
const Color kPaper = Color::Hex(0xFFF8EE);
const Color kDim = Color::Hex(0x1C1E2B, 0.6f);
const Color kGo = Color::Hex(0x43B96E);
const Color kQuiet = Color::Hex(0x5A607E);
// As tall at least as the game's own buttons: a fingertip's 48 CSS pixels on a phone page.
constexpr float kFingerSize = 128.0f;

// A permission without a sentence of its own is shown by its full name, prefix included.
std::string PromptText(const std::string& permission) {
    if (permission == "android.permission.POST_NOTIFICATIONS") return "Allow Grainline to send you notifications?";
    return "Allow Grainline to use " + permission + "?";
}

}  // namespace

LocalServiceOverlay& LocalServiceOverlay::Build(Scene& scene, UiBuilder& ui, LocalAdService& ads, StoredPermissions* permissions,
                                                LocalReviewService* review) {
    SceneObject& root = scene.CreateObject("ServiceOverlay");
    auto& canvas = root.AddComponent<UiCanvas>();
    canvas.sortOrder = 100;  // the banner above every screen of the game; the rest as overlays
    auto& overlay = root.AddComponent<LocalServiceOverlay>(ads, permissions, review);

    // The banner keeps to the strip below the game's bottom buttons, so they stay usable.
    overlay.banner_ = &ui.Box(&root, "AdBanner", {0, -930}, {1080, 60}, kInk, 0.0f);
    ui.Text(overlay.banner_, "AdBannerText", {0, 0}, "House banner  ·  Sand puzzles every day: tell a friend about Grainline", 26, kPaper, false);

    overlay.ad_ = &ui.Box(&root, "AdPlaceholder", {0, 0}, {1080 * 1.6f, 1920 * 1.6f}, kInk, 0.0f);
    ui.Bind(*overlay.ad_, "", nullptr);
    SceneObject& card = ui.Box(overlay.ad_, "AdCard", {0, 60}, {860, 760}, kQuiet, 40);
    overlay.adTitle_ = &ui.Text(&card, "AdTitle", {0, 250}, "", 64, kPaper, true);
    // Said plainly: there is no ad network behind this card, only the game's own break.
    ui.Text(&card, "AdBody", {0, 80}, "A house card, not an ad:\nthis build of Grainline shows no ads", 36, kPaper, false);
    overlay.adCountdown_ = &ui.Text(&card, "AdCountdown", {0, -120}, "", 96, kPaper, true);
    overlay.adClose_ = &ui.Pill(overlay.ad_, "AdCloseBtn", {370, 820}, {260, kFingerSize}, kGo, "Close", "AdClose",
                                   [&ads] { ads.Complete(); });
    // It covers the screen as in the window, where no tap reaches the game under it: a press by name
    // of anything but its own buttons is refused while it shows.
    scene.Overlays().RefusePressesUnder(*overlay.ad_, [&ads] {
        return ads.IsShowing() ? std::string("an ad covers the screen (finish it with {\"ad\": \"complete\"} or {\"ad\": \"close\"})")
                               : std::string();
    });
    overlay.adSkip_ = &ui.Pill(overlay.ad_, "AdSkipBtn", {0, -500}, {480, kFingerSize}, kQuiet, "Skip (no reward)",
                                  "AdSkip", [&ads] { ads.Close(); });

    if (permissions) {
        overlay.prompt_ = &ui.Box(&root, "PermissionPrompt", {0, 0}, {1080 * 1.6f, 1920 * 1.6f}, kDim, 0.0f);
        ui.Bind(*overlay.prompt_, "", nullptr);
        SceneObject& panel = ui.Box(overlay.prompt_, "PermissionPanel", {0, 0}, {860, 420}, kPaper, 30);
        overlay.promptText_ = &ui.Text(&panel, "PermissionText", {0, 90}, "", 38, kInk, true);
        ui.Pill(&panel, "PermissionDenyBtn", {-200, -110}, {330, kFingerSize}, kQuiet, "Don't allow", "PermissionDeny",
                   [permissions] { permissions->AnswerPrompt(false); });
        ui.Pill(&panel, "PermissionAllowBtn", {200, -110}, {330, kFingerSize}, kGo, "Allow", "PermissionAllow",
                   [permissions] { permissions->AnswerPrompt(true); });
    }
    if (review) {
        overlay.reviewPlaceholder_ = &ui.Box(&root, "StoreReviewPlaceholder", {0, 0}, {1080 * 1.6f, 1920 * 1.6f}, kDim, 0.0f);
        ui.Bind(*overlay.reviewPlaceholder_, "", nullptr);
        SceneObject& panel = ui.Box(overlay.reviewPlaceholder_, "StoreReviewPanel", {0, 0}, {860, 520}, kPaper, 30);
        ui.Text(&panel, "StoreReviewTitle", {0, 170}, "Rate this app", 52, kInk, true);
        ui.Text(&panel, "StoreReviewText", {0, 60}, "The store's own review dialog opens here", 34, kInk, false);
        ui.Pill(&panel, "StoreReviewLaterBtn", {-200, -150}, {330, kFingerSize}, kQuiet, "Not now", "StoreReviewClose",
                   [review] { review->DismissPlaceholder(); });
        ui.Pill(&panel, "StoreReviewSubmitBtn", {200, -150}, {330, kFingerSize}, kGo, "Submit", "StoreReviewSubmit",
                   [review] { review->DismissPlaceholder(); });
    }
    overlay.Sync();
    return overlay;
}

void LocalServiceOverlay::OnFrameTick() { Sync(); }

void LocalServiceOverlay::Sync() {
    banner_->SetActive(ads_->IsBannerShown());
    // The ad and the dialogs cover the board like the game's own screens: each is one of the
    // scene's overlays while it is up, drawn over whatever opened before it and alone in taking taps.
    OverlayStack& overlays = GetScene().Overlays();
    const auto show = [&overlays](SceneObject& o, bool shown) {
        o.SetActive(shown);
        overlays.Set(o, shown);
    };

    const LocalAdService::OnScreen showing = ads_->Showing();
    show(*ad_, showing != LocalAdService::OnScreen::None);
    if (showing != LocalAdService::OnScreen::None) {
        const bool rewarded = showing == LocalAdService::OnScreen::Rewarded;
        const double left = ads_->CountdownLeft();
        const int seconds = static_cast<int>(std::ceil(left));
        const std::string kind = rewarded ? "Reward break" : "Ad break";
        adTitle_->text = left > 0.0 ? kind + ": " + std::to_string(seconds) + " s" : kind + " over";
        adCountdown_->text = left > 0.0 || !rewarded ? "" : "Reward earned";
        adClose_->SetActive(left <= 0.0);
        adSkip_->SetActive(rewarded && left > 0.0);
    }

    if (prompt_) {
        const std::string& pending = permissions_->PendingPrompt();
        show(*prompt_, !pending.empty());
        if (!pending.empty()) promptText_->text = PromptText(pending);
    }
    if (reviewPlaceholder_) show(*reviewPlaceholder_, review_->PlaceholderShown());
}
