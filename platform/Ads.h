// The advertising mediation service: banner, interstitial and rewarded formats, and the revenue
// of each impression. Every event is raised on the main thread.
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
