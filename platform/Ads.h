// The advertising mediation service: banner, interstitial and rewarded formats, and the revenue
// of each impression.
//
// Contract, for the local stand-in and for any real service's adapter alike:
// - Thread: every call is made on the main thread, and every event is raised there, from within
//   a call or between frames; never from another thread.
// - Init(appKey) starts the service; InitCompleted follows once. A load asked for before Init
//   ends in its load-failed event.
// - "Ready" (IsInterstitialReady) and "available" (IsRewardedAvailable) mean that a loaded ad is
//   held right now and a show will put it on screen. A load completes later, after a delay, with
//   its ready event or its load-failed event; a load asked for while one is held or loading
//   changes nothing. Showing uses the held ad up: the next show needs a new load.
// - Show, when it succeeds, covers the screen and raises, in this order:
//     interstitial: InterstitialOpened, InterstitialShowSucceeded, ImpressionDataReady,
//                   later InterstitialClosed;
//     rewarded:     RewardedOpened, ImpressionDataReady, later RewardedEarned (only when the ad was
//                   watched to the end), then RewardedClosed.
//   A show that cannot succeed (nothing held, another ad on screen, the network's failure) raises
//   only its show-failed event, before Show returns. One ad is on screen at a time.
// - Every shown ad raises ImpressionDataReady once with its network, instance, unit and revenue.
// - The banner shows at the given edge once loaded (BannerLoaded) until DestroyBanner.
// - SetManualLoadRewarded(true) before Init: rewarded ads load only on LoadRewarded; otherwise
//   the service loads one after Init and after every rewarded show.
#pragma once

#include <string>

#include "Signal.h"

struct AdInfo {
    std::string adUnit;
    std::string adNetwork;
};

struct AdError {
    int code = 0;
    std::string description;
};

struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

// Revenue data of one impression.
struct ImpressionData {
    std::string adNetwork;
    std::string adUnit;
    std::string adFormat;
    std::string instanceName;
    std::string currency;
    double revenue = 0.0;
    bool hasRevenue = false;
};

enum class BannerPosition { Top, Bottom };

class AdService {
public:
    virtual ~AdService() = default;

    virtual void SetManualLoadRewarded(bool manual) = 0;
    virtual void ValidateIntegration() = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    // Banner of the service's smart (width-adapting) size.
    virtual void LoadBanner(BannerPosition position) = 0;
    virtual void DestroyBanner() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;

    virtual void LoadRewarded() = 0;
    virtual bool IsRewardedAvailable() const = 0;
    virtual void ShowRewarded() = 0;

    Signal<> InitCompleted;
    Signal<ImpressionData> ImpressionDataReady;

    Signal<AdInfo> BannerLoaded;
    Signal<AdError> BannerLoadFailed;
    Signal<AdInfo> BannerClicked;
    Signal<AdInfo> BannerScreenPresented;
    Signal<AdInfo> BannerScreenDismissed;
    Signal<AdInfo> BannerLeftApplication;

    Signal<AdInfo> InterstitialReady;
    Signal<AdError> InterstitialLoadFailed;
    Signal<AdInfo> InterstitialOpened;
    Signal<AdInfo> InterstitialClicked;
    Signal<AdInfo> InterstitialShowSucceeded;
    Signal<AdError, AdInfo> InterstitialShowFailed;
    Signal<AdInfo> InterstitialClosed;

    Signal<AdInfo> RewardedReady;
    Signal<AdError> RewardedLoadFailed;
    Signal<AdInfo> RewardedOpened;
    Signal<AdInfo> RewardedClosed;
    Signal<AdError, AdInfo> RewardedShowFailed;
    Signal<AdPlacement, AdInfo> RewardedEarned;
    Signal<AdPlacement, AdInfo> RewardedClicked;
};
