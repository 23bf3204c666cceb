// A local stand-in for the ad mediation service, speaking the contract of platform/Ads.h. Nothing
// is fetched: every load "fills" unless told otherwise, after a delay counted in frames (Update is
// called once a frame), and a shown ad stays on screen until it is finished by the player (the
// placeholder's buttons in the window) or by a script: Complete() is watched to the end, Close()
// is closed at once. The placeholder counts down `CountdownSeconds` of real time before its close
// button shows; a rewarded ad earns only when completed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Ads.h"
#include "platform/FrameEvents.h"
#include "platform/FrameEvents.h"

class Logger;

class LocalAdService final : public AdService, public FrameEventSource {
public:
    enum ErrorCode { kNotInitialised = 1, kNoFill = 2, kNotReady = 3, kAlreadyShowing = 4, kShowFailed = 5 };
    enum class OnScreen { None, Interstitial, Rewarded };

    // How the stand-in answers from now on: loads as they complete, shows as they are asked for.
    struct Answers {
        bool interstitialFill = true;
        bool rewardedFill = true;
        bool showFails = false;
        int loadFrames = 30;  // Updates from a load request to its ready or failed event (at least 1)
    };

    explicit LocalAdService(Logger& log);  // `log` must outlive this object

    void SetAnswers(const Answers& answers);
    const Answers& GetAnswers() const { return answers_; }
    void SetFill(bool interstitial, bool rewarded);
    void SetBannerFill(bool banner) { fillBanner_ = banner; }
    void SetCountdownSeconds(double seconds) { countdownSeconds_ = seconds; }
    double CountdownSeconds() const { return countdownSeconds_; }

    // Finishes the ad on screen: watched to the end (a rewarded ad raises Earned before Closed).
    // False when no ad is on screen.
    bool Complete();
    // Closes the ad on screen at once: Closed, never Earned. False when no ad is on screen.
    bool Close();
    // Finishes the ad on screen at the start of the next frame, as a tap on the placeholder would.
    void QueueFinish(bool watched) { queuedFinish_ = watched; }
    // The finish queued for the next frame, if any (true: watched to the end).
    std::optional<bool> QueuedFinish() const { return queuedFinish_; }
    // Finishes the loads that are due; `realTime` runs the placeholder's countdown.
    void Update(double realTime);
    // The real-time clock the engine's pump reads.
    void SetRealClock(std::function<double()> clock) { realClock_ = std::move(clock); }
    // Once a frame, from the engine: the queued finish, then Update.
    void PumpEvents() override;

    OnScreen Showing() const { return showing_; }
    bool IsShowing() const { return showing_ != OnScreen::None; }
    // Seconds of real time left before the placeholder's close button shows (0 once it does).
    double CountdownLeft() const;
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
    struct Pending {
        long long due;  // the Update count at which it runs
        std::function<void()> step;
    };

    void After(int updates, std::function<void()> step);
    void RequestRewarded();
    void Finish(bool watched);
    void RaiseImpression(OnScreen format);

    Logger& log_;
    Answers answers_;
    bool fillBanner_ = true;
    bool manualRewarded_ = false;
    bool initialised_ = false;
    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    bool rewardedLoading_ = false;
    bool rewardedReady_ = false;
    bool bannerShown_ = false;
    unsigned bannerGeneration_ = 0;  // a banner load finished after DestroyBanner is dropped
    OnScreen showing_ = OnScreen::None;
    double countdownSeconds_ = 5.0;
    double realTime_ = 0.0;
    double shownAt_ = 0.0;
    long long updates_ = 0;
    AdPlacement placement_{"DefaultRewardedVideo", "Reward", 1};
    std::vector<Pending> pending_;
    std::optional<bool> queuedFinish_;
    std::function<double()> realClock_;
};
