#include "Scripts/AdsManager.h"

#include "Scripts/PixelBoard.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/DateTime.h"
#include "platform/Preferences.h"

namespace {
// The ad service's application key comes with the build's configuration.
#ifdef GRAINLINE_AD_APP_KEY
const char* const kAppKey = GRAINLINE_AD_APP_KEY;
#else
const char* const kAppKey = "";
#endif
}  // namespace

AdsManager::AdsManager() : appKey(kAppKey) {}

void AdsManager::OnEnable() {
    AdService& ads = GetScene().Ads();
    interstitialShowFailedId = ads.InterstitialShowFailed.Subscribe([this](AdError, AdInfo) { InterstitialOnAdShowFailedEvent(); });
    interstitialClosedId = ads.InterstitialClosed.Subscribe([this](AdInfo) { InterstitialOnAdClosedEvent(); });
    rewardedClosedId = ads.RewardedClosed.Subscribe([this](AdInfo) { RewardedVideoOnAdClosedEvent(); });
    rewardedShowFailedId = ads.RewardedShowFailed.Subscribe([this](AdError, AdInfo) { RewardedVideoOnAdShowFailedEvent(); });
    rewardedEarnedId = ads.RewardedEarned.Subscribe([this](AdPlacement, AdInfo) { RewardedVideoOnAdRewardedEvent(); });
}

void AdsManager::OnDisable() {
    AdService& ads = GetScene().Ads();
    ads.InterstitialShowFailed.Unsubscribe(interstitialShowFailedId);
    ads.InterstitialClosed.Unsubscribe(interstitialClosedId);
    ads.RewardedClosed.Unsubscribe(rewardedClosedId);
    ads.RewardedShowFailed.Unsubscribe(rewardedShowFailedId);
    ads.RewardedEarned.Unsubscribe(rewardedEarnedId);
}

void AdsManager::UpdateLastAdTime() {
    Prefs().SetString(lastAdTimeKey, GetScene().DateTime().Format(GetScene().DateTime().Now()));
    Prefs().Save();
}

bool AdsManager::SecondsSinceLastAd(double& seconds) const {
    const std::optional<LocalDateTime> stamp = GetScene().DateTime().Parse(Prefs().GetString(lastAdTimeKey, ""));
    if (!stamp) return false;
    seconds = GetScene().DateTime().Now().seconds - stamp->seconds;
    return true;
}

double AdsManager::TimeSinceLastAdInSeconds() const {
    double seconds = 0.0;
    return SecondsSinceLastAd(seconds) ? seconds : -1.0;
}

bool AdsManager::CanShowAd() const {
    double seconds = 0.0;
    return !SecondsSinceLastAd(seconds) || seconds >= adCooldown;
}

bool AdsManager::CanShowAdBreak() const {
    double seconds = 0.0;
    return !SecondsSinceLastAd(seconds) || seconds >= adBreakCooldown;
}

bool AdsManager::IsInterstitialReady() const { return GetScene().Ads().IsInterstitialReady(); }

bool AdsManager::IsRewardedAvailable() const { return GetScene().Ads().IsRewardedAvailable(); }

void AdsManager::ShowInterstitial(bool isGameover) {
    const ::PixelBoard* board = Required(PixelBoard, "PixelBoard") ? PixelBoard->GetComponent<::PixelBoard>() : nullptr;
    const bool adBreakActive = board && board->adBreakActive;
    const bool allowed = (CanShowAd() && IsInterstitialReady()) ||
                         (adBreakActive && CanShowAdBreak() && IsInterstitialReady()) ||
                         (isGameover && IsInterstitialReady());
    if (!allowed) {
        Log().Info("Interstitial not ready!!");
        intReq = false;
        return;
    }
    Time().SetTimeScale(0.0f);
    GetScene().Ads().ShowInterstitial();
    UpdateLastAdTime();
    intReq = false;
}

void AdsManager::ShowRewarded() {
    if (!IsRewardedAvailable()) {
        rewardedReq = false;
        Log().Info("Rewarded not ready!!");
        return;
    }
    Time().SetTimeScale(0.0f);
    GetScene().Ads().ShowRewarded();
    rewardedReq = false;
    UpdateLastAdTime();
}

void AdsManager::InterstitialOnAdShowFailedEvent() { intReq = false; }

void AdsManager::InterstitialOnAdClosedEvent() {
    GetScene().Analytics().LogEvent("Int_closed");
    Time().SetTimeScale(1.0f);
    if (auto* board = Required(PixelBoard, "PixelBoard") ? PixelBoard->GetComponent<::PixelBoard>() : nullptr) board->SetBlockControlFlag(false);
}

void AdsManager::RewardedVideoOnAdClosedEvent() { Time().SetTimeScale(1.0f); }

void AdsManager::RewardedVideoOnAdShowFailedEvent() { rewardedReq = false; }

void AdsManager::RewardedVideoOnAdRewardedEvent() {
    Log().Info("Give reward to player");
    // The gem reward is paid here too once the gem button arrives; until then every reward is a revive.
    if (auto* board = Required(PixelBoard, "PixelBoard") ? PixelBoard->GetComponent<::PixelBoard>() : nullptr) StartRoutine(board->ReviveGame());
    GetScene().Analytics().LogEvent("Rewarded_closed");
    Time().SetTimeScale(1.0f);
}

std::vector<SceneReference> AdsManager::SceneReferences() const {
    return {Ref("PixelBoard", PixelBoard), Ref("GemHolder", GemHolder), Ref("GemAwardButton", GemAwardButton)};
}
