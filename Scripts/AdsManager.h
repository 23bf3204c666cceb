// The game's contact with the ad mediation service: it starts the service and the bottom banner,
// keeps one interstitial and one rewarded ad loaded, decides when an interstitial may show (a
// wall-clock cooldown since the last ad, kept in the preference store so that it survives
// restarts), shows rewarded ads for a revive or for gems and pays the reward once the service
// confirms it, and reports each impression's revenue to analytics.
#pragma once

#include <string>

#include "Scripts/GameRules.h"
#include "Scripts/PrefKeys.h"
#include "engine/SceneObject.h"

struct ImpressionData;
class PixelBoard;

class Gems;

class AdsManager : public BehaviourOf<AdsManager> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    // The application key comes from the build's settings, read when the object is created.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrameTick() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;

    // Stores the current local date and time under "LastAdTime" and flushes the store at once.
    void UpdateLastAdTime();
    // Shows a loaded interstitial when the cooldown allows it (160 s since the last ad, 200 s during an
    // ad break) or, for a game over, whenever one is loaded. Stops game time while it shows.
    void ShowInterstitial(bool isGameover);
    // Shows the rewarded ad for a revive; the revive starts when the service confirms the reward.
    void ShowRewarded();
    // Shows the rewarded ad for 50 gems, paid when the service confirms the reward.
    void ShowRewardedGem();
    bool IsInterstitialReady() const;
    // Whether the service holds a rewarded ad right now.
    bool IsRewardedAvailable() const;
    bool CanShowAd() const;
    bool CanShowAdBreak() const;
    // Seconds of wall-clock time since the last ad; -1 when no readable stamp is stored.
    double TimeSinceLastAdInSeconds() const;
    bool IsInternetAvailable() const;
    void LoadBanner();
    void DestroyBanner();
    // Asks for an interstitial once fewer than 15 s of the cooldown are left, unless one is held
    // or asked for.
    void LoadInterstitial();
    // Asks for a rewarded ad unless one is held or asked for; shows the gem button only while one is held.
    void LoadRewarded();

    // ---- Fields, in declaration order. ----
    ObjectRef<::PixelBoard> PixelBoard;
    ObjectRef<Gems> GemHolder;

private:
    std::string appKey;

public:
    bool intReq = false;
    SceneObject* GemAwardButton = nullptr;
    bool rewardedReq = false;
    bool GemRewardPressed = false;

private:
    const std::string lastAdTimeKey = prefkeys::kLastAdTime;
    float adCooldown = rules::kInterstitialCooldown;       // seconds of wall-clock time
    float adBreakCooldown = rules::kAdBreakCooldown;  // seconds of wall-clock time

    // Seconds since the stored stamp, or nothing when it is missing or unreadable.
    bool SecondsSinceLastAd(double& seconds) const;
    ::PixelBoard* Board() const;
    void AddGems(int amount);
    void LogRevenueToAnalytics(const ImpressionData& impressionData);

    void SDKInitialized();
    void OnImpressionDataReady(const ImpressionData& impressionData);
    void InterstitialOnAdLoadFailed();
    void InterstitialOnAdOpenedEvent();
    void InterstitialOnAdShowFailedEvent();
    void InterstitialOnAdClosedEvent();
    void RewardedVideoOnAdReadyEvent();
    void RewardedVideoOnAdLoadFailedEvent();
    void RewardedVideoOnAdOpenedEvent();
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdRewardedEvent();
    void RewardedVideoOnAdShowFailedEvent();

    // Subscription ids, in the order of subscription.
    struct Subscriptions {
        int initCompleted = 0, impressionDataReady = 0;
        int bannerLoaded = 0, bannerLoadFailed = 0, bannerClicked = 0, bannerScreenPresented = 0,
            bannerScreenDismissed = 0, bannerLeftApplication = 0;
        int interstitialReady = 0, interstitialLoadFailed = 0, interstitialOpened = 0, interstitialClicked = 0,
            interstitialShowSucceeded = 0, interstitialShowFailed = 0, interstitialClosed = 0;
        int rewardedReady = 0, rewardedLoadFailed = 0, rewardedOpened = 0, rewardedClosed = 0,
            rewardedShowFailed = 0, rewardedEarned = 0, rewardedClicked = 0;
    } subscriptions;
    bool reportedNoGems = false;
};
