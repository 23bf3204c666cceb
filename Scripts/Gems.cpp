#include "Scripts/Gems.h"

#include "Scripts/NumberFormat.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "platform/Preferences.h"

namespace {
// Inside the purse's bounds; a stored count from outside them (an edited store) is brought in too.
int Bounded(long long count) {
    return static_cast<int>(count > Gems::kMaxGems ? Gems::kMaxGems : count < -Gems::kMaxGems ? -Gems::kMaxGems : count);
}
}  // namespace

void Gems::OnStart() {
    if (Prefs().HasKey(gemKey)) {
        GemsCountInt = Bounded(Prefs().GetInt(gemKey));
    } else {
        Prefs().SetInt(gemKey, 0);
        GemsCountInt = 0;
    }
    // A bomb that was waiting for its throw when the app was killed: no game holds it any more.
    if (Prefs().HasKey(prefkeys::kWaitingBombCost)) {
        const int cost = Prefs().GetInt(prefkeys::kWaitingBombCost);
        Prefs().DeleteKey(prefkeys::kWaitingBombCost);
        if (cost > 0) {
            GemsCountInt = Bounded(static_cast<long long>(GemsCountInt) + cost);
            Prefs().SetInt(gemKey, GemsCountInt);
            Log().Info("Bomb refunded: " + FormatPlain(cost));
        }
    }
    shownCount = GemsCountInt;
    if (Required(gemsCountUI, "gemsCountUI")) gemsCountUI->text = FormatN0(GemsCountInt);
}

void Gems::ShowNotEnough() { Trigger(Required(GemsShortAnim, "GemsShortAnim"), "Start"); }

void Gems::OnEnable() {
    ++counterGeneration;  // a routine that somehow survived stops writing the label
    counterRunning = false;
    shownCount = GemsCountInt;
    if (Required(gemsCountUI, "gemsCountUI")) gemsCountUI->text = FormatN0(GemsCountInt);
}

void Gems::IncrementGems(int newGemsAmount) {
    const int old = GemsCountInt;
    GemsCountInt = Bounded(static_cast<long long>(old) + newGemsAmount);
    Prefs().SetInt(gemKey, GemsCountInt);
    if (newGemsAmount > 0) {
        if (Required(GemsRecieveAnimCount, "GemsRecieveAnimCount")) GemsRecieveAnimCount->text = "+ " + FormatPlain(newGemsAmount);
        Trigger(Required(GemsRecieveAnim, "GemsRecieveAnim"), "Start");
    } else {
        Trigger(Required(GemsDeductAnim, "GemsDeductAnim"), "Start");
    }
    // A counter still running hands over to this one, which carries on from the number on screen:
    // two routines writing the label would leave it on whichever finished last, not on the count.
    const int from = counterRunning ? shownCount : old;
    ++counterGeneration;
    StartRoutine(GemsCounterAnim(from, GemsCountInt, newGemsAmount > 0));
}

Routine Gems::GemsCounterAnim(int oldGemCount, int targetGemsCount, bool gemsAddded) {
    const int generation = counterGeneration;
    const auto current = [this, generation] { return generation == counterGeneration; };
    counterRunning = true;
    int count = oldGemCount;
    auto* sounds = Required(soundsObject, "soundsObject");
    const auto show = [this](int value) {
        shownCount = value;
        if (Required(gemsCountUI, "gemsCountUI")) gemsCountUI->text = FormatN0(value);
    };
    const auto finish = [&] {
        show(targetGemsCount);
        counterRunning = false;
    };
    if (gemsAddded) {
        // The label waits while the "+ n" animation plays, then counts up to the new total.
        co_await WaitForSeconds{2.0f};
        if (!current()) co_return;
        while (true) {
            ++count;
            if (count > targetGemsCount) {
                finish();
                co_return;
            }
            show(count);
            if (sounds) sounds->PlayMetallicTingSound();
            co_await WaitForSeconds{0.05f};
            if (!current()) co_return;
        }
    }
    if (sounds) sounds->PlaySpendGemsSound();
    while (true) {
        --count;
        if (count < targetGemsCount) {
            finish();
            co_return;
        }
        show(count);
        // Two numbers per wait: spending is quick, and a cost of 80 takes 0.4 s.
        if (count % 2 == 0) {
            co_await WaitForSeconds{0.01f};
            if (!current()) co_return;
        }
    }
}

std::vector<SceneReference> Gems::SceneReferences() const {
    return {Ref("gemsCountUI", gemsCountUI), Ref("GemsRecieveAnim", GemsRecieveAnim), Ref("GemsRecieveAnimCount", GemsRecieveAnimCount),
            Ref("GemsDeductAnim", GemsDeductAnim), Ref("GemsShortAnim", GemsShortAnim), Ref("soundsObject", soundsObject)};
}
