// The Stats card over the main menu: a caption and a value a row, and its close button.
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/StatsScreen.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

// Lays the rows out from top to bottom with one running height and hands their value labels to a
// StatsScreen component on the same card, which also answers the close button.
void BuildStatsScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "StatsScreen", {0, 0}, {860, 1300}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Text(&card, "StatsTitle", {0, 550}, "STATS", 72, kPaper, true);
    auto& stats = card.AddComponent<StatsScreen>();
    stats.SoundsObject = canvas.soundsObject;
    float y = 420;
    // Captures `y` by reference: a call places its row at the current height and then lowers it,
    // so the order of the calls is the order on the card.
    const auto row = [&](const std::string& name, const std::string& caption) -> TextLabel& {
        ui.Box(&card, name + "Row", {0, y}, {740, 96}, kPanelLight, 24);
        ui.Text(&card, name + "Caption", {-340, y}, caption, 38, kPaperMuted, false, TextAlign::Left);
        TextLabel& value = ui.Text(&card, name + "Txt", {340, y}, "0", 44, kPaper, true, TextAlign::Right);
        // A row is 96 tall, so a pitch of 108 leaves a gap of 12.
        y -= 108;
        return value;
    };
    stats.GamesPlayedTxt = &row("StatsGames", "Games played");
    stats.BestScoreTxt = &row("StatsBest", "Best score");
    // The day of the best game, under its score.
    stats.BestScoreWhenTxt = &ui.Text(&card, "StatsBestWhenTxt", {340, y + 40}, "", 26, kPaperMuted, false, TextAlign::Right);
    // The best score's row is centred at 312 and ends at 264, with its date below at 244. This
    // extra drop puts the next row at 174, its top at 222; left at 204, its top would be 252 and
    // cover the date.
    y -= 30;
    stats.AverageTxt = &row("StatsAverage", "Average of the last 20");
    stats.ClearsTxt = &row("StatsClears", "Total clears");
    stats.ComboTxt = &row("StatsCombo", "Biggest combo");
    stats.BombsTxt = &row("StatsBombs", "Bombs used");
    stats.RevivesTxt = &row("StatsRevives", "Revives taken");
    stats.ColoursTxt = &row("StatsColours", "Colours unlocked");
    SceneObject& close = ui.Box(&card, "StatsCloseBtn", {0, -560}, {kFingerSize, kFingerSize}, kPanelLight, kFingerSize / 2);
    ui.Icon(&close, "StatsCloseIcon", {0, 0}, 70, icons.close, kPaper);
    BindButton(close, "CloseStats", [&stats] { stats.CloseStats(); });
    stats.Card = &screen.Finish();
    canvas.StatsScreen = stats.Card;
}

}  // namespace builders
