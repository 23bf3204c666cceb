// The game's rules in numbers: the scores that unlock colours, the milestones' steps, what the game
// pays and what a bomb costs, and how long the ads wait. Every rule reads its number from here, so a
// rule changes in one place.
#pragma once

#include <array>

namespace rules {

// ---- Colours ----
// Every game starts with colour numbers 0 to kStartingColours - 1 in the holders.
inline constexpr int kStartingColours = 3;
// Each further colour joins the holders, with its unlock screen and event, once the score reaches
// its threshold; in order of score.
struct ColourUnlock {
    int colorNum;
    int score;
    const char* event;
};
inline constexpr std::array<ColourUnlock, 4> kColourUnlocks{{
    {3, 50'000, "yellow_unlocked"},
    {4, 250'000, "pink_unlocked"},
    {5, 500'000, "cyan_unlocked"},
    {6, 1'000'000, "orange_unlocked"},
}};
// How many colours the holders draw from at `score`.
constexpr int ColoursInPlay(int score) {
    int n = kStartingColours;
    for (const ColourUnlock& u : kColourUnlocks)
        if (score >= u.score) n = u.colorNum + 1;
    return n;
}
// A milestone that a colour-unlock screen marks instead of the milestone screen.
constexpr bool IsColourUnlockScore(int target) {
    for (const ColourUnlock& u : kColourUnlocks)
        if (u.score == target) return true;
    return false;
}

// ---- Milestones ----
// The first milestone, and the step to the next one. The step follows the score at the moment a
// milestone is reached: from kWideStepFrom on it is kWideStep, above kWidestStepAbove kWidestStep.
inline constexpr int kFirstMilestone = 25'000;
inline constexpr int kMilestoneStep = 25'000;
inline constexpr int kWideStepFrom = 100'000;
inline constexpr int kWideStep = 50'000;
inline constexpr int kWidestStepAbove = 999'999;
inline constexpr int kWidestStep = 100'000;
// The step after a milestone reached at `score`, the current step being `step`.
constexpr int MilestoneStepAfter(int score, int step) {
    if (score > kWidestStepAbove) return kWidestStep;
    if (score >= kWideStepFrom) return kWideStep;
    return step;
}
// The milestone before `next`, as a restored game shows it (the saved game keeps only the next).
constexpr int MilestoneBefore(int next) { return next <= kWideStepFrom ? next - kMilestoneStep : next - kWideStep; }

// ---- Points ----
// A cleared grain pays the combo's count in points, up to this many.
inline constexpr int kMostPointsPerGrain = 7;

// ---- Gems: payouts and costs ----
inline constexpr int kMilestoneGems = 10;     // the milestone screen's continue
inline constexpr int kRewardedAdGems = 50;    // a rewarded ad watched for gems
inline constexpr int kBombCost = 80;

// ---- Revive ----
// A game over offers a revive for a rewarded ad while a life is left and the score is above this.
inline constexpr int kReviveAboveScore = 10'000;

// ---- Ads (seconds of wall-clock time since the last ad) ----
inline constexpr float kInterstitialCooldown = 160.0f;
inline constexpr float kAdBreakCooldown = 200.0f;
// An interstitial is asked for once fewer than this many seconds of its cooldown are left.
inline constexpr double kInterstitialRequestLead = 15.0;
// The ad break's banner shows for this many seconds of real time before its ad.
inline constexpr double kAdBreakBannerSeconds = 2.0;

}  // namespace rules
