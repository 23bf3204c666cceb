// The game's contact with the ad mediation service: the interstitial and its cooldown, the rewarded
// ad for a revive, and the reward paid when the service confirms it. What the game-over and revive
// path needs; the banner, background loading and the gem reward join it with the full ad work.
#pragma once

#include <string>

#include "platform/Scene.h"

class AdsManager : public BehaviourOf<AdsManager> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    AdsManager();

    void OnEnable() override;
    void OnDisable() override;

    // Stores the current local date and time under "LastAdTime" and flushes the store at once.
    void UpdateLastAdTime();
    // Shows a loaded interstitial when the cooldown allows it (160 s since the last ad, 200 s during an
    // ad break) or, for a game over, whenever one is loaded. Stops game time while it shows.
    void ShowInterstitial(bool isGameover);
    // Shows the rewarded ad for a revive; the revive starts when the service confirms the reward.
    void ShowRewarded();
    bool IsInterstitialReady() const;
    // Whether the service holds a rewarded ad right now.
    bool IsRewardedAvailable() const;
    bool CanShowAd() const;
    bool CanShowAdBreak() const;
    // Seconds of wall-clock time since the last ad; -1 when no readable stamp is stored.
    double TimeSinceLastAdInSeconds() const;

    // ---- Fields, in declaration order. ----
    SceneObject* PixelBoard = nullptr;
    SceneObject* GemHolder = nullptr;

private:
    std::string appKey;

public:
    bool intReq = false;
    SceneObject* GemAwardButton = nullptr;
    bool rewardedReq = false;
    bool GemRewardPressed = false;

private:
    const std::string lastAdTimeKey = "LastAdTime";
    float adCooldown = 160.0f;       // seconds of wall-clock time
    float adBreakCooldown = 200.0f;  // seconds of wall-clock time

    // Seconds since the stored stamp, or nothing when it is missing or unreadable.
    bool SecondsSinceLastAd(double& seconds) const;
    void InterstitialOnAdShowFailedEvent();
    void InterstitialOnAdClosedEvent();
    void RewardedVideoOnAdClosedEvent();
    void RewardedVideoOnAdShowFailedEvent();
    void RewardedVideoOnAdRewardedEvent();

    int interstitialShowFailedId = 0;
    int interstitialClosedId = 0;
    int rewardedClosedId = 0;
    int rewardedShowFailedId = 0;
    int rewardedEarnedId = 0;
};
