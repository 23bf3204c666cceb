#include "Scripts/Gems.h"

#include "Scripts/NumberFormat.h"
#include "Scripts/Sounds.h"
#include "platform/Preferences.h"

namespace {
void Trigger(SceneObject* o, const char* trigger) {
    if (auto* anim = o ? o->GetComponent<Animation>() : nullptr) anim->SetTrigger(trigger);
}
}  // namespace

void Gems::OnStart() {
    if (Prefs().HasKey(gemKey)) {
        GemsCountInt = Prefs().GetInt(gemKey);
    } else {
        Prefs().SetInt(gemKey, 0);
        GemsCountInt = 0;
    }
    if (gemsCountUI) gemsCountUI->text = FormatN0(GemsCountInt);
}

void Gems::IncrementGems(int newGemsAmount) {
    const int old = GemsCountInt;
    GemsCountInt = old + newGemsAmount;
    Prefs().SetInt(gemKey, GemsCountInt);
    if (newGemsAmount > 0) {
        if (GemsRecieveAnimCount) GemsRecieveAnimCount->text = "+ " + FormatPlain(newGemsAmount);
        Trigger(GemsRecieveAnim, "Start");
    } else {
        Trigger(GemsDeductAnim, "Start");
    }
    StartRoutine(GemsCounterAnim(old, GemsCountInt, newGemsAmount > 0));
}

Routine Gems::GemsCounterAnim(int oldGemCount, int targetGemsCount, bool gemsAddded) {
    int count = oldGemCount;
    auto* sounds = soundsObject ? soundsObject->GetComponent<Sounds>() : nullptr;
    const auto show = [this](int value) {
        if (gemsCountUI) gemsCountUI->text = FormatN0(value);
    };
    if (gemsAddded) {
        // The label waits while the "+ n" animation plays, then counts up to the new total.
        co_await WaitForSeconds{2.0f};
        while (true) {
            ++count;
            if (count > targetGemsCount) {
                show(targetGemsCount);
                co_return;
            }
            show(count);
            if (sounds) sounds->PlayMetallicTingSound();
            co_await WaitForSeconds{0.05f};
        }
    }
    if (sounds) sounds->PlaySpendGemsSound();
    while (true) {
        --count;
        if (count < targetGemsCount) {
            show(targetGemsCount);
            co_return;
        }
        show(count);
        // Two numbers per wait: spending is quick, and a cost of 80 takes 0.4 s.
        if (count % 2 == 0) co_await WaitForSeconds{0.01f};
    }
}
