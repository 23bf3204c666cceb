// The ad break: a timed interstitial during play, announced by a banner for two seconds of real time.
#include "Scripts/AdsManager.h"
#include "Scripts/GameRules.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "engine/Overlays.h"

// An ad break waits until nothing covers the board: one that began under the help or the settings
// screen would take that screen's taps and, when its ad closed, unblock the board beneath it.
void PixelBoard::CheckAdbreak() {
    auto* ads = AdsManager.get();
    if (!ads) return;

    if (ads->CanShowAdBreak() && ads->IsInterstitialReady() && !isOrganizing && !isBombActive && !isBombFalling &&
        !adBreakActive && !milestoneScreenOn && Time().TimeScale() > 0.0f && !gameOverFlag &&
        !(GameOverScreen && GameOverScreen->ActiveInHierarchy()) && !GetScene().Overlays().Covers()) {
        Trigger(AdBreakScreen, "SlideIn");
        if (auto* sounds = soundsObject.get()) sounds->PlayAdBreakSound();
        if (AdBreakScreen) GetScene().Overlays().Open(*AdBreakScreen);
        adBreakTimer = static_cast<float>(Time().RealTime());
        adBreakActive = true;
        adBreakSlideOut = false;
    }

    if (adBreakActive && !adBreakSlideOut && Time().RealTime() - adBreakTimer > rules::kAdBreakBannerSeconds) {
        ads->ShowInterstitial(false);
        Trigger(AdBreakScreen, "SlideOut");
        adBreakSlideOut = true;
        // The ad itself covers the board from here on, as the ad service's own screen.
        if (AdBreakScreen) GetScene().Overlays().Close(*AdBreakScreen);
    }
}
