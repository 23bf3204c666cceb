// A local stand-in for the ad mediation service. Nothing is fetched: whether a load "fills" is set
// by hand (by default nothing ever does), and an ad "shows" until the next Update() or until
// CompleteShow(). Events come in the order the real service raises them:
//   load:         (next Update) Ready, or LoadFailed
//   show:         Opened, ShowSucceeded (interstitial), ImpressionDataReady, then at the next Update
//                 or CompleteShow: Earned (rewarded, when earned), Closed
//   failed show:  ShowFailed, at once
// Every event is raised from the caller's thread: Update, a Show or CompleteShow.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Ads.h"
#include "platform/FrameEvents.h"

class Logger;

class LocalAdService final : public AdService, public FrameEventSource {
public:
    enum ErrorCode { kNotInitialised = 1, kNoFill = 2, kNotReady = 3, kAlreadyShowing = 4, kShowFailed = 5 };

    explicit LocalAdService(Logger& log);  // `log` must outlive this object

    // Whether the next loads of each format fill. Applies to loads asked for from now on.
    void SetFill(bool interstitial, bool rewarded);
    void SetBannerFill(bool banner);
    // The next show of either format fails (and uses up the loaded ad, as a failed show does).
    void FailNextShow();
    // Ends the ad on screen now: a rewarded ad raises Earned when `earned`, then Closed. False when none is showing.
    bool CompleteShow(bool earned);
    // Finishes the loads and shows asked for before this call; the engine calls it once a frame.
    void Update();
    void PumpEvents() override { Update(); }

    bool IsShowing() const { return showing_.has_value(); }
    bool IsBannerShown() const { return bannerShown_; }
    bool IsInitialised() const { return initialised_; }
    void SetRewardPlacement(AdPlacement placement) { placement_ = std::move(placement); }

    void SetManualLoadRewarded(bool manual) override;
    void ValidateIntegration() override;
    void Init(const std::string& appKey) override;
    void OnApplicationPause(bool paused) override;
    void LoadBanner(BannerPosition position) override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitialReady_; }
    void ShowInterstitial() override;
    void LoadRewarded() override;
    bool IsRewardedAvailable() const override { return rewardedReady_; }
    void ShowRewarded() override;

private:
    enum class Format { Interstitial, Rewarded };

    void Later(std::function<void()> step);
    void RequestRewarded();
    void FinishShow(bool earned);
    void RaiseImpression(Format format);

    Logger& log_;
    bool fillInterstitial_ = false;
    bool fillRewarded_ = false;
    bool fillBanner_ = false;
    bool manualRewarded_ = false;
    bool initialised_ = false;
    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedLoading_ = false;
    bool rewardedReady_ = false;
    bool bannerShown_ = false;
    unsigned bannerGeneration_ = 0;  // a banner load finished after DestroyBanner is dropped
    bool failNextShow_ = false;
    std::optional<Format> showing_;
    unsigned showGeneration_ = 0;    // the Update that would end a show already completed does nothing
    AdPlacement placement_{"DefaultRewardedVideo", "Reward", 1};
    std::vector<std::function<void()>> later_;
};
