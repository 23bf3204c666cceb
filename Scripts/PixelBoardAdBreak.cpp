// The ad break: a timed interstitial during play, announced by a banner for two seconds of real time.
#include "Scripts/AdsManager.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"

namespace {
void Trigger(SceneObject* o, const char* trigger) {
    if (!o) return;
    // An object without an Animation is skipped, so a missing banner does not stop the break.
    if (auto* anim = o->GetComponent<Animation>()) anim->SetTrigger(trigger);
}
}  // namespace

void PixelBoard::CheckAdbreak() {
    auto* ads = ComponentOn<::AdsManager>(AdsManager);
    if (!ads) return;

    // A break starts only while the board is at rest: no settling, no bomb falling or blasting, no
    // milestone or game over, and time running.
    if (ads->CanShowAdBreak() && ads->IsInterstitialReady() && !isOrganizing && !isBombActive && !isBombFalling &&
        !adBreakActive && !milestoneScreenOn && Time().TimeScale() > 0.0f && !gameOverFlag &&
        !(GameOverScreen && GameOverScreen->ActiveInHierarchy())) {
        Trigger(AdBreakScreen, "SlideIn");
        if (auto* sounds = ComponentOn<Sounds>(soundsObject)) sounds->PlayAdBreakSound();
        BlockControlsFlag = true;
        adBreakTimer = static_cast<float>(Time().RealTime());
        adBreakActive = true;
        adBreakSlideOut = false;
    }

    // adBreakSlideOut lets this run once per break. With a start at 100.0, the first call later
    // than 102.0 shows the interstitial and gives the controls back.
    if (adBreakActive && !adBreakSlideOut && Time().RealTime() - adBreakTimer > 2.0) {
        ads->ShowInterstitial(false);
        Trigger(AdBreakScreen, "SlideOut");
        adBreakSlideOut = true;
        BlockControlsFlag = false;
    }
}
