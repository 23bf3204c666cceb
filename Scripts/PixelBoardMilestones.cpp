// Score milestones and colour unlocks, with their screens and the progress bar.
#include <iterator>

#include "Scripts/GameRules.h"
#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayStats.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "platform/Analytics.h"
#include "engine/Overlays.h"
#include "platform/DateTime.h"
#include "platform/Preferences.h"

void PixelBoard::ColorUnlockCheck() {
    // Several thresholds passed in one clear run their sequences in this one call, the last one's
    // statistic and colour being what the screen shows.
    const auto unlock = [this](const rules::ColourUnlock& colour, bool& shownFlag) {
        const int colorNum = colour.colorNum;
        if (Required(MilestoneColorUnlockStat, "MilestoneColorUnlockStat")) MilestoneColorUnlockStat->text = CalculatePeopleStat(score);
        milestoneScreenOn = true;
        Time().SetTimeScale(0.0f);
        if (Required(ColorUnlockSand, "ColorUnlockSand") && colorNum < static_cast<int>(pixelColors.size())) {
            ColorUnlockSand->color = pixelColors[static_cast<std::size_t>(colorNum)];
            ColorUnlockSand->patternColor = ColorBlindColor(colorNum);
            ColorUnlockSand->pattern = colorNum;
        }
        Trigger(Required(ColorUnlockScreen, "ColorUnlockScreen"), "SlideIn");
        if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayUnlockedSound();
        shownFlag = true;
        playstats::NoteColourUnlocked(Prefs());
        if (ColorUnlockScreen) GetScene().Overlays().Open(*ColorUnlockScreen);
        GetScene().Analytics().LogEvent(colour.event);
    };

    // The board's flags of the colours shown in this game, in the order of the rules' unlocks.
    bool* const shown[] = {&fourthColorUnlock, &fifthColorUnlock, &sixthColorUnlock, &seventhColorUnlock};
    static_assert(std::size(shown) == rules::kColourUnlocks.size());
    for (std::size_t i = 0; i < rules::kColourUnlocks.size(); ++i) {
        const rules::ColourUnlock& colour = rules::kColourUnlocks[i];
        if (score < colour.score) return;
        if (*shown[i]) continue;
        unlock(colour, *shown[i]);
        // The device's first unlock also restarts the interstitial cooldown, so that no ad follows it.
        if (i == 0 && !Prefs().HasKey(prefkeys::kFirstYellowUnlock)) {
            Prefs().SetInt(prefkeys::kFirstYellowUnlock, 1);
            Prefs().SetString(prefkeys::kLastAdTime, GetScene().DateTime().Format(GetScene().DateTime().Now()));
            Prefs().Save();
        }
    }
}

void PixelBoard::ScoreReachedCheck() {
    if (score >= nextScoreTarget) {
        if (!rules::IsColourUnlockScore(nextScoreTarget)) {
            if (Required(MilestoneScoreTargetStat, "MilestoneScoreTargetStat")) MilestoneScoreTargetStat->text = CalculatePeopleStat(score);
            milestoneScreenOn = true;
            if (Required(scoreReachedScreenString, "scoreReachedScreenString")) scoreReachedScreenString->text = FormatN0(nextScoreTarget);
            Time().SetTimeScale(0.0f);
            Trigger(Required(ScoreReachedScreen, "ScoreReachedScreen"), "SlideIn");
            if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayUnlockedSound();
            if (ScoreReachedScreen) GetScene().Overlays().Open(*ScoreReachedScreen);
        }
        // The step follows the score at the moment the milestone is reached, not the milestone.
        nextScoreTargetInc = rules::MilestoneStepAfter(score, nextScoreTargetInc);
        GetScene().Analytics().LogEvent("score_milestone", {{"score", FormatPlain(nextScoreTarget)}});
        prevScoreTarget = nextScoreTarget;
        nextScoreTarget += nextScoreTargetInc;
        if (Prefs().HasKey(prefkeys::kCurrentMilestone)) Prefs().SetInt(prefkeys::kCurrentMilestone, prevScoreTarget);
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
