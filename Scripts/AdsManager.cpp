/*
 * Runs the game's ads by polling and by events. Each frame tick asks the ad service for whatever
 * ad is lacking, and intReq and rewardedReq stop a request from being repeated until a load fails,
 * a show is refused or the ad is put on screen. Showing an ad sets the time scale to 0, and the
 * service's close and reward events set it back to 1. A date stamp in the preferences spaces the
 * interstitials. GemRewardPressed carries the player's choice from the button to the reward event,
 * which pays gems or starts a revive.
 */
#include "Scripts/AdsManager.h"

#include "Scripts/GameRules.h"
#include "Scripts/Gems.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PrefKeys.h"
#include "platform/Ads.h"
#include "platform/Analytics.h"
#include "platform/AppSettings.h"
#include "platform/DateTime.h"
#include "platform/FloatText.h"
#include "platform/Network.h"
#include "platform/Preferences.h"

namespace {

// A number as the shortest decimal text that reads back to it.
std::string Decimal(double value) { return FloatText(value); }

// Takes null because GemAwardButton stays null until the scene sets it.
void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void AdsManager::OnCreate() {
    appKey = GetScene().Settings().adAppKey;
    adCooldown = rules::kInterstitialCooldown;
    adBreakCooldown = rules::kAdBreakCooldown;
}

// Each handler's id is kept in subscriptions, since OnDisable needs it to take that handler off
// again. Most of the handlers that do something capture this, so none may stay subscribed once the
// object is gone. A new Subscribe here needs its own id field and a matching Unsubscribe below.
void AdsManager::OnEnable() {
    AdService& ads = GetScene().Ads();
    Subscriptions& s = subscriptions;
    s.initCompleted = ads.InitCompleted.Subscribe([this] { SDKInitialized(); });
    s.impressionDataReady = ads.ImpressionDataReady.Subscribe([this](ImpressionData d) { OnImpressionDataReady(d); });

    // The banner's and the clicks' events are heard but change nothing in the game.
    s.bannerLoaded = ads.BannerLoaded.Subscribe([](AdInfo) {});
    s.bannerLoadFailed = ads.BannerLoadFailed.Subscribe([](AdError) {});
    s.bannerClicked = ads.BannerClicked.Subscribe([](AdInfo) {});
    s.bannerScreenPresented = ads.BannerScreenPresented.Subscribe([](AdInfo) {});
    s.bannerScreenDismissed = ads.BannerScreenDismissed.Subscribe([](AdInfo) {});
    s.bannerLeftApplication = ads.BannerLeftApplication.Subscribe([](AdInfo) {});

    s.interstitialReady = ads.InterstitialReady.Subscribe([](AdInfo) {});
    s.interstitialLoadFailed = ads.InterstitialLoadFailed.Subscribe([this](AdError) { InterstitialOnAdLoadFailed(); });
    s.interstitialOpened = ads.InterstitialOpened.Subscribe([this](AdInfo) { InterstitialOnAdOpenedEvent(); });
    s.interstitialClicked = ads.InterstitialClicked.Subscribe([](AdInfo) {});
    s.interstitialShowSucceeded = ads.InterstitialShowSucceeded.Subscribe([](AdInfo) {});
    s.interstitialShowFailed = ads.InterstitialShowFailed.Subscribe([this](AdError, AdInfo) { InterstitialOnAdShowFailedEvent(); });
    s.interstitialClosed = ads.InterstitialClosed.Subscribe([this](AdInfo) { InterstitialOnAdClosedEvent(); });

    s.rewardedReady = ads.RewardedReady.Subscribe([this](AdInfo) { RewardedVideoOnAdReadyEvent(); });
    s.rewardedLoadFailed = ads.RewardedLoadFailed.Subscribe([this](AdError) { RewardedVideoOnAdLoadFailedEvent(); });
    s.rewardedOpened = ads.RewardedOpened.Subscribe([this](AdInfo) { RewardedVideoOnAdOpenedEvent(); });
    s.rewardedClosed = ads.RewardedClosed.Subscribe([this](AdInfo) { RewardedVideoOnAdClosedEvent(); });
    s.rewardedShowFailed = ads.RewardedShowFailed.Subscribe([this](AdError, AdInfo) { RewardedVideoOnAdShowFailedEvent(); });
    s.rewardedEarned = ads.RewardedEarned.Subscribe([this](AdPlacement, AdInfo) { RewardedVideoOnAdRewardedEvent(); });
    s.rewardedClicked = ads.RewardedClicked.Subscribe([](AdPlacement, AdInfo) {});
}

// Mirrors OnEnable id for id. An event left out here would keep calling into this object after it
// was disabled, and a later OnEnable would add a second handler for it.
void AdsManager::OnDisable() {
    AdService& ads = GetScene().Ads();
    const Subscriptions& s = subscriptions;
    ads.ImpressionDataReady.Unsubscribe(s.impressionDataReady);
    ads.InitCompleted.Unsubscribe(s.initCompleted);
    ads.BannerLoaded.Unsubscribe(s.bannerLoaded);
    ads.BannerLoadFailed.Unsubscribe(s.bannerLoadFailed);
    ads.BannerClicked.Unsubscribe(s.bannerClicked);
    ads.BannerScreenPresented.Unsubscribe(s.bannerScreenPresented);
    ads.BannerScreenDismissed.Unsubscribe(s.bannerScreenDismissed);
    ads.BannerLeftApplication.Unsubscribe(s.bannerLeftApplication);
    ads.InterstitialReady.Unsubscribe(s.interstitialReady);
    ads.InterstitialLoadFailed.Unsubscribe(s.interstitialLoadFailed);
    ads.InterstitialOpened.Unsubscribe(s.interstitialOpened);
    ads.InterstitialClicked.Unsubscribe(s.interstitialClicked);
    ads.InterstitialShowSucceeded.Unsubscribe(s.interstitialShowSucceeded);
    ads.InterstitialShowFailed.Unsubscribe(s.interstitialShowFailed);
    ads.InterstitialClosed.Unsubscribe(s.interstitialClosed);
    ads.RewardedReady.Unsubscribe(s.rewardedReady);
    ads.RewardedLoadFailed.Unsubscribe(s.rewardedLoadFailed);
    ads.RewardedOpened.Unsubscribe(s.rewardedOpened);
    ads.RewardedClosed.Unsubscribe(s.rewardedClosed);
    ads.RewardedShowFailed.Unsubscribe(s.rewardedShowFailed);
    ads.RewardedEarned.Unsubscribe(s.rewardedEarned);
    ads.RewardedClicked.Unsubscribe(s.rewardedClicked);
}

void AdsManager::OnStart() {
    AdService& ads = GetScene().Ads();
    // Rewarded ads are loaded by hand, so LoadRewarded decides when one is requested and
    // rewardedReq can track that request.
    ads.SetManualLoadRewarded(true);
    ads.ValidateIntegration();
    ads.Init(appKey);
    LoadBanner();
}

// Polling every frame is what makes retries work: a handler or a refused show only has to clear a
// request flag, and the next tick asks again if the conditions hold.
void AdsManager::OnFrameTick() {
    LoadInterstitial();
    LoadRewarded();
}

void AdsManager::LoadBanner() { GetScene().Ads().LoadBanner(BannerPosition::Bottom); }

void AdsManager::DestroyBanner() { GetScene().Ads().DestroyBanner(); }

bool AdsManager::IsInternetAvailable() const { return GetScene().Network().IsReachable(); }

void AdsManager::LoadInterstitial() {
    // intReq stays true after the ad has loaded, until ShowInterstitial or a failure event clears
    // it, so it means "asked for and not yet used" rather than "loading".
    if (!IsInternetAvailable() || IsInterstitialReady() || intReq) return;
    // With no readable stamp the time since the last ad is -1: the window never opens.
    const double secondsLeft = adCooldown - TimeSinceLastAdInSeconds();
    // With a 160 s cooldown and a 15 s lead, 146 s since the last ad leaves 14 and the request
    // goes out, while 145 s leaves exactly 15 and waits. Without a stamp the sum is 160 - (-1) =
    // 161. Past the cooldown the value is negative and still passes.
    if (!(secondsLeft < rules::kInterstitialRequestLead)) return;
    Log().Info("Time left in next ad : " + Decimal(secondsLeft));
    GetScene().Ads().LoadInterstitial();
    intReq = true;
    Log().Info("Int request");
}

void AdsManager::LoadRewarded() {
    // The button is hidden before the request because no ad stands behind it until the service
    // reports one.
    if (IsInternetAvailable() && !IsRewardedAvailable() && !rewardedReq) {
        Show(GemAwardButton, false);
        GetScene().Ads().LoadRewarded();
        rewardedReq = true;
        Log().Info("Rewarded request");
    }
    // Brings the button in line with what the service holds on each tick, even if a ready or
    // failed event never came. SetActive is called only when the two differ.
    const bool buttonShown = GemAwardButton && GemAwardButton->ActiveInHierarchy();
    if (IsRewardedAvailable() && !buttonShown) Show(GemAwardButton, true);
    else if (!IsRewardedAvailable() && buttonShown) Show(GemAwardButton, false);
}

// ShowInterstitial and ShowRewarded call this as an ad goes up, and Canvas calls it at scene
// start, so each of them restarts the interstitial cooldown. Format must write text that Parse in
// SecondsSinceLastAd can read back.
void AdsManager::UpdateLastAdTime() {
    Prefs().SetString(lastAdTimeKey, GetScene().DateTime().Format(GetScene().DateTime().Now()));
    Prefs().Save();
}

// The result tells a missing stamp apart from a real reading, which a number alone could not do;
// seconds is left untouched on false. Callers choose what a missing stamp means: CanShowAd and
// CanShowAdBreak take it as long ago, OnFocus does nothing.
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

// The bound is inclusive: with a 160 s cooldown, exactly 160 s already allows an ad.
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

::PixelBoard* AdsManager::Board() const {
    // Inside this class the plain name PixelBoard is the field, so the type has to be written
    // ::PixelBoard. The result can be null, and callers check it.
    return Required(PixelBoard, "PixelBoard");
}

void AdsManager::ShowInterstitial(bool isGameover) {
    const ::PixelBoard* board = Board();
    const bool adBreakActive = board && board->adBreakActive;
    // Every branch needs a loaded ad. The cooldown is checked for ordinary play and for an ad
    // break, while a game over skips it.
    const bool allowed = (CanShowAd() && IsInterstitialReady()) ||
                         (adBreakActive && CanShowAdBreak() && IsInterstitialReady()) ||
                         (isGameover && IsInterstitialReady());
    if (!allowed) {
        Log().Info("Interstitial not ready!!");
        // Dropping the flag lets the next tick request an ad again instead of waiting for an
        // answer to an old request.
        intReq = false;
        return;
    }
    // The game stands still behind the ad until InterstitialOnAdClosedEvent sets the scale back to
    // 1.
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
    // The reward follows the button that put this ad on screen: a gem ad closed early must not
    // turn the revive that comes next into gems.
    GemRewardPressed = false;
    Time().SetTimeScale(0.0f);
    GetScene().Ads().ShowRewarded();
    rewardedReq = false;
    UpdateLastAdTime();
}

void AdsManager::ShowRewardedGem() {
    if (!IsRewardedAvailable()) {
        rewardedReq = false;
        Log().Info("Rewarded not ready!!");
        return;
    }
    // From here the path is the same as a revive ad's. Only GemRewardPressed, set below, tells the
    // reward event to pay gems; it stays set until that event uses it or ShowRewarded clears it.
    Time().SetTimeScale(0.0f);
    GetScene().Ads().ShowRewarded();
    GetScene().Analytics().LogEvent("GemReward_Pressed");
    Show(GemAwardButton, false);
    rewardedReq = false;
    GemRewardPressed = true;
}

void AdsManager::OnFocus(bool focused) {
    if (!focused) {
        Log().Info("Game lost focus.");
        return;
    }
    Log().Info("Game gained focus.");
    // A stamp that cannot be read counts as the earliest date there is: far too long ago.
    double seconds = 0.0;
    if (!SecondsSinceLastAd(seconds)) return;
    // Both bounds are exclusive: with cooldowns of 160 s and 200 s, an ad may follow a return to
    // the game between 160 and 195 s after the last one. The upper bound keeps clear of the last 5
    // s before the ad break cooldown ends.
    if (seconds > adCooldown && seconds < adBreakCooldown - 5.0f) ShowInterstitial(false);
}

void AdsManager::OnPause(bool paused) { GetScene().Ads().OnApplicationPause(paused); }

// Without a Gems object the amount is added to the stored count directly. Each payment goes
// through, but the error is logged only once per manager.
void AdsManager::AddGems(int amount) {
    if (auto* gems = GemHolder.get()) {
        gems->IncrementGems(amount);
        return;
    }
    // A scene without its purse still keeps the reward the player watched for.
    if (!reportedNoGems) Log().Error("AdsManager.GemHolder: no Gems in the scene; gems paid straight into the store");
    reportedNoGems = true;
    Prefs().SetInt(prefkeys::kGems, Prefs().GetInt(prefkeys::kGems, 0) + amount);
}

void AdsManager::SDKInitialized() { Log().Info("Sdk is initialized !!"); }

void AdsManager::OnImpressionDataReady(const ImpressionData& impressionData) { LogRevenueToAnalytics(impressionData); }

// The next tick may ask again, as long as the network is up and the request window is open.
void AdsManager::InterstitialOnAdLoadFailed() { intReq = false; }

void AdsManager::InterstitialOnAdOpenedEvent() { GetScene().Analytics().LogEvent("Int_opened"); }

void AdsManager::InterstitialOnAdShowFailedEvent() { intReq = false; }

void AdsManager::InterstitialOnAdClosedEvent() {
    GetScene().Analytics().LogEvent("Int_closed");
    Time().SetTimeScale(1.0f);
    ::PixelBoard* board = Board();
    // An interstitial closed during an ad break ends the break and pays 5 gems. The flag is
    // cleared first, so the same break cannot pay twice.
    if (board && board->adBreakActive) {
        board->adBreakActive = false;
        AddGems(5);
        GetScene().Analytics().LogEvent("Ad_Break_award");
    }
}

void AdsManager::RewardedVideoOnAdReadyEvent() { Show(GemAwardButton, true); }

void AdsManager::RewardedVideoOnAdLoadFailedEvent() {
    Show(GemAwardButton, false);
    rewardedReq = false;
}

void AdsManager::RewardedVideoOnAdOpenedEvent() { GetScene().Analytics().LogEvent("Rewarded_Opened"); }

void AdsManager::RewardedVideoOnAdClosedEvent() { Time().SetTimeScale(1.0f); }

void AdsManager::RewardedVideoOnAdShowFailedEvent() { rewardedReq = false; }

void AdsManager::RewardedVideoOnAdRewardedEvent() {
    Log().Info("Give reward to player");
    // The flag is used up with the payment, so a later reward without a new press of the gem
    // button starts a revive.
    if (GemRewardPressed) {
        AddGems(rules::kRewardedAdGems);
        GetScene().Analytics().LogEvent("GemReward_Given");
        GemRewardPressed = false;
    } else if (::PixelBoard* board = Board()) {
        StartRoutine(board->ReviveGame());
    }
    GetScene().Analytics().LogEvent("Rewarded_closed");
    // The close event sets the same scale, so play resumes whichever of the two events comes
    // first.
    Time().SetTimeScale(1.0f);
}

void AdsManager::LogRevenueToAnalytics(const ImpressionData& impressionData) {
    // An impression without a revenue figure sends nothing, rather than counting as a value of 0.
    if (!impressionData.hasRevenue) return;
    GetScene().Analytics().LogEvent("ad_impression", {
        {"ad_platform", GetScene().Settings().adPlatform},
        {"ad_source", impressionData.adNetwork},
        {"ad_unit_name", impressionData.instanceName},
        {"ad_format", impressionData.adUnit},
        {"currency", "USD"},
        {"value", impressionData.revenue},
    });
    Log().Info("Revenue sent to analytics: " + Decimal(impressionData.revenue));
    Log().Info("Instance name sent to analytics: " + impressionData.instanceName);
    Log().Info("Ad network sent to analytics: " + impressionData.adNetwork);
}

// Any of these may be null at run time: Show skips a missing button, AddGems falls back to the
// store and Board's callers test its result.
std::vector<SceneReference> AdsManager::SceneReferences() const {
    return {Ref("PixelBoard", PixelBoard), Ref("GemHolder", GemHolder), Ref("GemAwardButton", GemAwardButton)};
}
