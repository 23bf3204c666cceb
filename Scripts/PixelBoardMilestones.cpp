// Score milestones and colour unlocks, with their screens and the progress bar.
#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayStats.h"
#include "Scripts/Sounds.h"
#include "platform/Analytics.h"
#include "platform/Overlays.h"
#include "platform/DateTime.h"
#include "platform/Preferences.h"

namespace {
void Trigger(SceneObject* o, const char* trigger) {
    if (auto* anim = o ? o->GetComponent<Animation>() : nullptr) anim->SetTrigger(trigger);
}

// The milestones that a colour-unlock screen marks instead of the milestone screen.
bool IsColorUnlockMilestone(int target) { return target == 50000 || target == 250000 || target == 500000 || target == 1000000; }
}  // namespace

void PixelBoard::ColorUnlockCheck() {
    // Several thresholds passed in one clear run their sequences in this one call, the last one's
    // statistic and colour being what the screen shows.
    const auto unlock = [this](int colorNum, bool& shownFlag, const char* event) {
        if (Required(MilestoneColorUnlockStat, "MilestoneColorUnlockStat")) MilestoneColorUnlockStat->text = CalculatePeopleStat(score);
        milestoneScreenOn = true;
        Time().SetTimeScale(0.0f);
        if (Required(ColorUnlockSand, "ColorUnlockSand") && colorNum < static_cast<int>(pixelColors.size())) {
            ColorUnlockSand->color = pixelColors[static_cast<std::size_t>(colorNum)];
            ColorUnlockSand->patternColor = ColorBlindColor(colorNum);
            ColorUnlockSand->pattern = colorNum;
        }
        Trigger(Required(ColorUnlockScreen, "ColorUnlockScreen"), "SlideIn");
        if (auto* sounds = ComponentOn<Sounds>(Required(soundsObject, "soundsObject"))) sounds->PlayUnlockedSound();
        shownFlag = true;
        playstats::NoteColourUnlocked(Prefs());
        if (ColorUnlockScreen) GetScene().Overlays().Open(*ColorUnlockScreen);
        GetScene().Analytics().LogEvent(event);
    };

    if (score < 50000) return;
    if (!fourthColorUnlock) {
        unlock(3, fourthColorUnlock, "yellow_unlocked");
        // The device's first unlock also restarts the interstitial cooldown, so that no ad follows it.
        if (!Prefs().HasKey("first_yellow_unlock")) {
            Prefs().SetInt("first_yellow_unlock", 1);
            Prefs().SetString("LastAdTime", GetScene().DateTime().Format(GetScene().DateTime().Now()));
            Prefs().Save();
        }
    }
    if (score < 250000) return;
    if (!fifthColorUnlock) unlock(4, fifthColorUnlock, "pink_unlocked");
    if (score < 500000) return;
    if (!sixthColorUnlock) unlock(5, sixthColorUnlock, "cyan_unlocked");
    if (score < 1000000) return;
    if (!seventhColorUnlock) unlock(6, seventhColorUnlock, "orange_unlocked");
}

void PixelBoard::ScoreReachedCheck() {
    if (score >= nextScoreTarget) {
        if (!IsColorUnlockMilestone(nextScoreTarget)) {
            if (Required(MilestoneScoreTargetStat, "MilestoneScoreTargetStat")) MilestoneScoreTargetStat->text = CalculatePeopleStat(score);
            milestoneScreenOn = true;
            if (Required(scoreReachedScreenString, "scoreReachedScreenString")) scoreReachedScreenString->text = FormatN0(nextScoreTarget);
            Time().SetTimeScale(0.0f);
            Trigger(Required(ScoreReachedScreen, "ScoreReachedScreen"), "SlideIn");
            if (auto* sounds = ComponentOn<Sounds>(Required(soundsObject, "soundsObject"))) sounds->PlayUnlockedSound();
            if (ScoreReachedScreen) GetScene().Overlays().Open(*ScoreReachedScreen);
        }
        // The step follows the score at the moment the milestone is reached, not the milestone.
        if (score > 999999) nextScoreTargetInc = 100000;
        else if (score >= 100000) nextScoreTargetInc = 50000;
        GetScene().Analytics().LogEvent("score_milestone", {{"score", FormatPlain(nextScoreTarget)}});
        prevScoreTarget = nextScoreTarget;
        nextScoreTarget += nextScoreTargetInc;
        if (Prefs().HasKey("CurrentMilestone")) Prefs().SetInt("CurrentMilestone", prevScoreTarget);
    }
    // A clear that jumps past the next target as well lands it on the first step above the score;
    // the milestones jumped over are never shown.
    if (nextScoreTarget < score) nextScoreTarget = (score / nextScoreTargetInc) * nextScoreTargetInc + nextScoreTargetInc;
}

std::string PixelBoard::CalculatePeopleStat(double x) {
    const double p = a / (x + b) + c;
    if (p > 1.0) return FormatOneDecimal(p) + "%";
    return "Lest than 1 %";
}

void PixelBoard::UpdateProgressBarMilestones() {
    if (auto* bar = ComponentOn<::MilestoneProgressBar>(Required(MilestoneProgressBar, "MilestoneProgressBar"))) bar->SetMilestones(prevScoreTarget, nextScoreTarget);
}
