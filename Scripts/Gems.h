// The gem purse: the count, kept in the preference store, and its counter on screen.
#pragma once

#include <string>

#include "Scripts/PrefKeys.h"
#include "engine/SceneObject.h"

class Sounds;

class Gems : public BehaviourOf<Gems> {
public:
    // The most gems a purse holds: a sum stops here rather than wrap, far enough inside the int
    // range that the counter on screen can step past its target without overflowing.
    static constexpr int kMaxGems = 2'000'000'000;

    std::vector<SceneReference> SceneReferences() const override;
    // Loads the stored count (a fresh install starts with 0, stored at once) and shows it.
    void OnStart() override;
    // Too few gems for a purchase: the purse shakes and says so; the count stays as it is.
    void ShowNotEnough();
    // Shown again (the help screen hides the purse): a count that was running went with the hiding,
    // and gems paid while hidden started none, so the label shows the true count at once.
    void OnEnable() override;

    // Adds `newGemsAmount` gems (a negative amount spends them), stores the new count at once and
    // counts the label over to it: up one by one after a 2-second pause with a ting each, down two
    // numbers per 0.01 s (seconds of game time).
    void IncrementGems(int newGemsAmount);
    int GetGemsCount() const { return GemsCountInt; }

    // ---- Scene references, in declaration order. ----
    TextLabel* gemsCountUI = nullptr;
    SceneObject* GemsRecieveAnim = nullptr;
    TextLabel* GemsRecieveAnimCount = nullptr;
    SceneObject* GemsDeductAnim = nullptr;
    SceneObject* GemsShortAnim = nullptr;  // the purse's shake and its "Not enough gems"
    ObjectRef<Sounds> soundsObject;

private:
    Routine GemsCounterAnim(int oldGemCount, int targetGemsCount, bool gemsAddded);

    int GemsCountInt = 0;
    std::string gemKey = prefkeys::kGems;
    // The counter on screen: only the newest routine writes the label; an older one stops at its
    // next step. `shownCount` is the number it shows, where a newer routine carries on from.
    int counterGeneration = 0;
    bool counterRunning = false;
    int shownCount = 0;
};
