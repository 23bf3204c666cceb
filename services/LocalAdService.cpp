/*
 * Simulates ad loading and showing with a queue of delayed steps driven by a frame counter. A load
 * request queues a step through After, and a later Update runs it and raises a ready or failed
 * event. A show uses up the ready ad, takes the screen and raises its events at once; Complete or
 * Close then ends it through Finish. Event handlers run inside these calls and may call back in,
 * so the flags are updated before the events go out.
 */
#include "services/LocalAdService.h"

#include <algorithm>
#include <utility>

#include "platform/Scene.h"

namespace {

const AdInfo& InfoFor(bool rewarded) {
    static const AdInfo interstitial{"interstitial", "local"};
    static const AdInfo rewardedVideo{"rewarded_video", "local"};
    return rewarded ? rewardedVideo : interstitial;
}

const AdInfo kBannerInfo{"banner", "local"};

// Checks the form only: exactly nine characters from 0-9 and a-f, so an uppercase letter fails.
// Init uses the result to choose its log line and carries on either way.
bool IsAppKey(const std::string& key) {
    return key.size() == 9 && std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

LocalAdService::LocalAdService(Logger& log) : log_(log) {}

void LocalAdService::SetAnswers(const Answers& answers) {
    answers_ = answers;
    // A value of 0 is stored as 1, and GetAnswers reports it so. Loads already queued keep the due
    // count they were given.
    answers_.loadFrames = std::max(1, answers.loadFrames);
}

void LocalAdService::SetFill(bool interstitial, bool rewarded) {
    answers_.interstitialFill = interstitial;
    answers_.rewardedFill = rewarded;
}

// The step runs in the Update that brings updates_ to its due count: queued at 10 with a delay of
// 30, it runs at 40. A delay of 0 or less counts as 1, so a load is not answered inside the call
// that asked for it.
void LocalAdService::After(int updates, std::function<void()> step) {
    pending_.push_back({updates_ + std::max(1, updates), std::move(step)});
}

void LocalAdService::Update(double realTime) {
    realTime_ = realTime;
    ++updates_;
    // Steps queued by handlers while these run are due later, as a real callback would be.
    std::vector<Pending> due;
    // Due steps are moved out before the first one runs, because a handler may call After, and
    // growing pending_ during this loop would invalidate the iterator. Steps due together run in
    // the order they were queued.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= updates_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) p.step();
}

void LocalAdService::PumpEvents() {
    if (queuedFinish_) {
        // The request is cleared before the ad is finished, so it acts once. One queued with no ad
        // on screen is dropped, not held for the next ad.
        const bool watched = *std::exchange(queuedFinish_, std::nullopt);
        if (watched) Complete();
        else Close();
    }
    // With no clock set the last time is passed again: loads still advance, but the countdown
    // stands still.
    Update(realClock_ ? realClock_() : realTime_);
}

double LocalAdService::CountdownLeft() const {
    if (!IsShowing()) return 0.0;
    // For an ad shown at 12.0 with a countdown of 5.0, 2.5 is left at 14.5 and 0 from 17.0 on. The
    // time is that of the last Update.
    return std::max(0.0, countdownSeconds_ - (realTime_ - shownAt_));
}

void LocalAdService::SetManualLoadRewarded(bool manual) {
    manualRewarded_ = manual;
    log_.Info(std::string("Ad service: rewarded ads load ") + (manual ? "on request" : "automatically"));
}

void LocalAdService::ValidateIntegration() { log_.Info("Ad service: local stand-in, no integration to validate"); }

void LocalAdService::Init(const std::string& appKey) {
    // The key identifies the account: its value is not written to the log.
    if (appKey.empty()) log_.Warning("Ad service: init without an app key");
    else if (!IsAppKey(appKey)) log_.Warning("Ad service: init with an app key that is not 9 lowercase hexadecimal characters");
    else log_.Info("Ad service: init");
    if (initialised_) return;
    // Must be set before RequestRewarded, which copies it; a false copy would end the load with
    // kNotInitialised. InitCompleted is queued first, so even with loadFrames at 1 it comes before
    // the answer to a load started here.
    initialised_ = true;
    After(1, [this] { InitCompleted.Emit(); });
    if (!manualRewarded_) RequestRewarded();
}

void LocalAdService::OnApplicationPause(bool paused) {
    log_.Info(std::string("Ad service: application ") + (paused ? "paused" : "resumed"));
}

void LocalAdService::LoadBanner(BannerPosition position) {
    log_.Info(std::string("Ad service: load banner at the ") + (position == BannerPosition::Top ? "top" : "bottom") +
              (fillBanner_ ? "" : " (no fill)"));
    // A second load or a destroy silences this one: if the load takes number 1 and a destroy makes
    // it 2, the step holding 1 returns without an event. The fill is copied here too, so a later
    // SetBannerFill does not change this answer.
    const unsigned generation = ++bannerGeneration_;
    const bool fill = fillBanner_;
    const bool initialised = initialised_;
    After(answers_.loadFrames, [this, generation, fill, initialised] {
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
    log_.Info(std::string("Ad service: load interstitial") + (answers_.interstitialFill ? "" : " (no fill)"));
    interstitialLoading_ = true;
    // Copied at the request, so a load asked for before Init fails even if Init is called while it
    // is in flight.
    const bool initialised = initialised_;
    After(answers_.loadFrames, [this, initialised] {
        // The answer is the one set when the load completes, so that a script can change a load in flight.
        const bool fill = answers_.interstitialFill;
        // Cleared before the event, so that a failure handler can ask for another load at once
        // instead of being turned away as already loading.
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
    log_.Info(std::string("Ad service: load rewarded") + (answers_.rewardedFill ? "" : " (no fill)"));
    RequestRewarded();
}

// Init and the automatic reloads come here directly, LoadRewarded after its log line. With an ad
// ready or a load under way it returns without an event.
void LocalAdService::RequestRewarded() {
    if (rewardedReady_ || rewardedLoading_) return;
    rewardedLoading_ = true;
    const bool initialised = initialised_;
    After(answers_.loadFrames, [this, initialised] {
        const bool fill = answers_.rewardedFill;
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
    if (IsShowing()) return InterstitialShowFailed.Emit({kAlreadyShowing, "another ad is showing"}, info);
    if (!interstitialReady_) return InterstitialShowFailed.Emit({kNotReady, "no interstitial is loaded"}, info);
    // A loaded ad is good for one attempt, even one that fails. Interstitials are not reloaded
    // automatically, so the caller must load the next one.
    interstitialReady_ = false;
    if (answers_.showFails) return InterstitialShowFailed.Emit({kShowFailed, "the interstitial failed to show"}, info);

    showing_ = OnScreen::Interstitial;
    shownAt_ = realTime_;
    InterstitialOpened.Emit(info);
    InterstitialShowSucceeded.Emit(info);
    RaiseImpression(OnScreen::Interstitial);
}

void LocalAdService::ShowRewarded() {
    log_.Info("Ad service: show rewarded");
    const AdInfo& info = InfoFor(true);
    if (IsShowing()) return RewardedShowFailed.Emit({kAlreadyShowing, "another ad is showing"}, info);
    if (!rewardedReady_) return RewardedShowFailed.Emit({kNotReady, "no rewarded ad is loaded"}, info);
    rewardedReady_ = false;
    if (answers_.showFails) {
        RewardedShowFailed.Emit({kShowFailed, "the rewarded ad failed to show"}, info);
        if (!manualRewarded_) RequestRewarded();
        return;
    }

    // Set before the events, so that a handler that asks for another ad gets kAlreadyShowing.
    showing_ = OnScreen::Rewarded;
    shownAt_ = realTime_;
    RewardedOpened.Emit(info);
    RaiseImpression(OnScreen::Rewarded);
}

bool LocalAdService::Complete() {
    if (!IsShowing()) return false;
    Finish(true);
    return true;
}

bool LocalAdService::Close() {
    if (!IsShowing()) return false;
    Finish(false);
    return true;
}

void LocalAdService::Finish(bool watched) {
    // The screen is freed before any event, so a handler of the closed event can show another ad
    // that is ready, and a second Complete or Close returns false.
    const OnScreen format = std::exchange(showing_, OnScreen::None);
    if (format == OnScreen::Interstitial) {
        log_.Info(std::string("Ad service: interstitial closed") + (watched ? "" : " early"));
        InterstitialClosed.Emit(InfoFor(false));
        return;
    }
    log_.Info(std::string("Ad service: rewarded closed") + (watched ? " (reward earned)" : " early (no reward)"));
    if (watched) RewardedEarned.Emit(placement_, InfoFor(true));
    RewardedClosed.Emit(InfoFor(true));
    // If a handler of the closed event has already asked for a load, this call does nothing.
    if (!manualRewarded_) RequestRewarded();
}

void LocalAdService::RaiseImpression(OnScreen format) {
    ImpressionData data;
    data.adNetwork = "local";
    data.adUnit = format == OnScreen::Rewarded ? "rewarded_video" : "interstitial";
    data.adFormat = data.adUnit;
    data.instanceName = format == OnScreen::Rewarded ? "local_rewarded" : "local_interstitial";
    data.currency = "USD";
    // A house ad earns nothing, and says so: a revenue of 0 is still a revenue figure.
    data.revenue = 0.0;
    data.hasRevenue = true;
    ImpressionDataReady.Emit(data);
}
