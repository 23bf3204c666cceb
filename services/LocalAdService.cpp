#include "services/LocalAdService.h"

#include <utility>

#include "platform/Scene.h"

namespace {

const AdInfo& InfoFor(bool rewarded) {
    static const AdInfo interstitial{"interstitial", "local"};
    static const AdInfo rewardedVideo{"rewarded_video", "local"};
    return rewarded ? rewardedVideo : interstitial;
}

const AdInfo kBannerInfo{"banner", "local"};

}  // namespace

LocalAdService::LocalAdService(Logger& log) : log_(log) {}

void LocalAdService::SetFill(bool interstitial, bool rewarded) {
    fillInterstitial_ = interstitial;
    fillRewarded_ = rewarded;
}

void LocalAdService::SetBannerFill(bool banner) { fillBanner_ = banner; }

void LocalAdService::FailNextShow() { failNextShow_ = true; }

void LocalAdService::Later(std::function<void()> step) { later_.push_back(std::move(step)); }

void LocalAdService::Update() {
    // Steps queued by handlers while these run wait for the next frame, as a real callback would.
    auto due = std::exchange(later_, {});
    for (auto& step : due) step();
}

void LocalAdService::SetManualLoadRewarded(bool manual) {
    manualRewarded_ = manual;
    log_.Info(std::string("Ad service: rewarded ads load ") + (manual ? "on request" : "automatically"));
}

void LocalAdService::ValidateIntegration() { log_.Info("Ad service: local stand-in, no integration to validate"); }

void LocalAdService::Init(const std::string& appKey) {
    // The key is an account credential: it is not written to the log.
    log_.Info(std::string("Ad service: init") + (appKey.empty() ? " without an app key" : ""));
    if (initialised_) return;
    initialised_ = true;
    Later([this] { InitCompleted.Emit(); });
    if (!manualRewarded_) RequestRewarded();
}

void LocalAdService::OnApplicationPause(bool paused) {
    log_.Info(std::string("Ad service: application ") + (paused ? "paused" : "resumed"));
}

void LocalAdService::LoadBanner(BannerPosition position) {
    log_.Info(std::string("Ad service: load banner at the ") + (position == BannerPosition::Top ? "top" : "bottom") +
              (fillBanner_ ? "" : " (no fill)"));
    const unsigned generation = ++bannerGeneration_;
    const bool fill = fillBanner_;
    const bool initialised = initialised_;
    Later([this, generation, fill, initialised] {
        if (generation != bannerGeneration_) return;
        if (!initialised) {
            BannerLoadFailed.Emit({kNotInitialised, "the ad service is not initialised"});
        } else if (fill) {
            bannerShown_ = true;
            BannerLoaded.Emit(kBannerInfo);
        } else {
            BannerLoadFailed.Emit({kNoFill, "no fill"});
        }
    });
}

void LocalAdService::DestroyBanner() {
    log_.Info("Ad service: destroy banner");
    ++bannerGeneration_;
    bannerShown_ = false;
}

void LocalAdService::LoadInterstitial() {
    if (interstitialReady_ || interstitialLoading_) {
        log_.Info("Ad service: load interstitial (already loaded or loading)");
        return;
    }
    log_.Info(std::string("Ad service: load interstitial") + (fillInterstitial_ ? "" : " (no fill)"));
    interstitialLoading_ = true;
    const bool fill = fillInterstitial_;
    const bool initialised = initialised_;
    Later([this, fill, initialised] {
        interstitialLoading_ = false;
        if (!initialised) {
            InterstitialLoadFailed.Emit({kNotInitialised, "the ad service is not initialised"});
        } else if (fill) {
            interstitialReady_ = true;
            InterstitialReady.Emit(InfoFor(false));
        } else {
            InterstitialLoadFailed.Emit({kNoFill, "no fill"});
        }
    });
}

void LocalAdService::LoadRewarded() {
    log_.Info(std::string("Ad service: load rewarded") + (fillRewarded_ ? "" : " (no fill)"));
    RequestRewarded();
}

void LocalAdService::RequestRewarded() {
    if (rewardedReady_ || rewardedLoading_) return;
    rewardedLoading_ = true;
    const bool fill = fillRewarded_;
    const bool initialised = initialised_;
    Later([this, fill, initialised] {
        rewardedLoading_ = false;
        if (!initialised) {
            RewardedLoadFailed.Emit({kNotInitialised, "the ad service is not initialised"});
        } else if (fill) {
            rewardedReady_ = true;
            RewardedReady.Emit(InfoFor(true));
        } else {
            RewardedLoadFailed.Emit({kNoFill, "no fill"});
        }
    });
}

void LocalAdService::ShowInterstitial() {
    log_.Info("Ad service: show interstitial");
    const AdInfo& info = InfoFor(false);
    if (showing_) return InterstitialShowFailed.Emit({kAlreadyShowing, "another ad is showing"}, info);
    if (!interstitialReady_) return InterstitialShowFailed.Emit({kNotReady, "no interstitial is loaded"}, info);
    interstitialReady_ = false;
    if (std::exchange(failNextShow_, false))
        return InterstitialShowFailed.Emit({kShowFailed, "the interstitial failed to show"}, info);

    showing_ = Format::Interstitial;
    const unsigned generation = ++showGeneration_;
    InterstitialOpened.Emit(info);
    InterstitialShowSucceeded.Emit(info);
    RaiseImpression(Format::Interstitial);
    Later([this, generation] {
        if (showing_ && generation == showGeneration_) FinishShow(false);
    });
}

void LocalAdService::ShowRewarded() {
    log_.Info("Ad service: show rewarded");
    const AdInfo& info = InfoFor(true);
    if (showing_) return RewardedShowFailed.Emit({kAlreadyShowing, "another ad is showing"}, info);
    if (!rewardedReady_) return RewardedShowFailed.Emit({kNotReady, "no rewarded ad is loaded"}, info);
    rewardedReady_ = false;
    if (std::exchange(failNextShow_, false)) {
        RewardedShowFailed.Emit({kShowFailed, "the rewarded ad failed to show"}, info);
        if (!manualRewarded_) RequestRewarded();
        return;
    }

    showing_ = Format::Rewarded;
    const unsigned generation = ++showGeneration_;
    RewardedOpened.Emit(info);
    RaiseImpression(Format::Rewarded);
    // Left alone, the player watches to the end.
    Later([this, generation] {
        if (showing_ && generation == showGeneration_) FinishShow(true);
    });
}

bool LocalAdService::CompleteShow(bool earned) {
    if (!showing_) return false;
    FinishShow(earned);
    return true;
}

void LocalAdService::FinishShow(bool earned) {
    const Format format = *showing_;
    showing_.reset();
    if (format == Format::Interstitial) {
        log_.Info("Ad service: interstitial closed");
        InterstitialClosed.Emit(InfoFor(false));
        return;
    }
    log_.Info(std::string("Ad service: rewarded closed") + (earned ? " (reward earned)" : " (no reward)"));
    if (earned) RewardedEarned.Emit(placement_, InfoFor(true));
    RewardedClosed.Emit(InfoFor(true));
    if (!manualRewarded_) RequestRewarded();
}

void LocalAdService::RaiseImpression(Format format) {
    ImpressionData data;
    data.adNetwork = "local";
    data.adUnit = InfoFor(format == Format::Rewarded).adUnit;
    data.adFormat = format == Format::Rewarded ? "rewarded_video" : "interstitial";
    data.instanceName = "local";
    data.currency = "USD";
    data.hasRevenue = false;  // a local ad earns nothing
    ImpressionDataReady.Emit(data);
}
