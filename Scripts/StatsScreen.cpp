/*
 * Shows a snapshot of the play statistics on a card. Opening reads one summary from the preference
 * store, formats it into the labels, then activates the card, triggers its slide-in and registers
 * it as an overlay. Closing takes it off the overlays and deactivates it, leaving the label texts
 * as they were until the next opening overwrites them.
 */
#include "Scripts/StatsScreen.h"

#include <string>

#include "Scripts/NumberFormat.h"
#include "Scripts/PlayStats.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "engine/Overlays.h"

namespace {
// A null label is skipped, so one unset text does not keep the others from being filled.
void SetText(TextLabel* label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

void StatsScreen::OpenStats() {
    if (auto* sounds = SoundsObject.get()) sounds->PlayButtonClickSound();
    const playstats::Summary s = playstats::Read(Prefs());
    SetText(Required(GamesPlayedTxt, "GamesPlayedTxt"), FormatN0(s.gamesPlayed));
    SetText(Required(BestScoreTxt, "BestScoreTxt"), FormatN0(s.bestScore));
    // The day of the best game; the time of day says little.
    SetText(Required(BestScoreWhenTxt, "BestScoreWhenTxt"), s.bestScoreWhen.empty() ? "" : "on " + s.bestScoreWhen.substr(0, 10));
    SetText(Required(AverageTxt, "AverageTxt"), FormatN0(s.averageOfRecent));
    SetText(Required(ClearsTxt, "ClearsTxt"), FormatN0(s.totalClears));
    SetText(Required(ComboTxt, "ComboTxt"), FormatN0(s.biggestCombo));
    SetText(Required(BombsTxt, "BombsTxt"), FormatN0(s.bombsUsed));
    SetText(Required(RevivesTxt, "RevivesTxt"), FormatN0(s.revivesTaken));
    SetText(Required(ColoursTxt, "ColoursTxt"), FormatN0(s.coloursUnlocked));
    // Checked only after the labels are filled, because everything below dereferences the card;
    // without one, nothing is opened.
    if (!Required(Card, "Card")) return;
    Card->SetActive(true);
    Trigger(Card, "SlideIn");
    GetScene().Overlays().Open(*Card);
}

void StatsScreen::CloseStats() {
    if (auto* sounds = SoundsObject.get()) sounds->PlayButtonClickSound();
    // The click has already been played by now, so it sounds even when there is no card to close.
    if (!Card) return;
    GetScene().Overlays().Close(*Card);
    Card->SetActive(false);
}

std::vector<SceneReference> StatsScreen::SceneReferences() const {
    return {Ref("Card", Card),           Ref("GamesPlayedTxt", GamesPlayedTxt), Ref("BestScoreTxt", BestScoreTxt),
            Ref("BestScoreWhenTxt", BestScoreWhenTxt), Ref("AverageTxt", AverageTxt), Ref("ClearsTxt", ClearsTxt),
            Ref("ComboTxt", ComboTxt),   Ref("BombsTxt", BombsTxt),             Ref("RevivesTxt", RevivesTxt),
            Ref("ColoursTxt", ColoursTxt), Ref("SoundsObject", SoundsObject)};
}
