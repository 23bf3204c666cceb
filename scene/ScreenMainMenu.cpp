// The main menu the game opens on: the title over bands of sand, the best score, the last
// milestone, the play button, the Stats button and "Watch best game".
#include <string>

#include "Scripts/Canvas.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

SceneObject& BuildMainMenu(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "MainMenuCanvas", {0, 0}, {1080, 1920}, kPaper, 0.0f, Entrance::Pop);
    SceneObject& menu = screen.Card();
    const Ui& ui = screen.Content();
    // Six bands of sand along the bottom, in the palette's colours, low enough that the buttons
    // above stand on paper.
    constexpr float kBand = 52.0f;
    static const unsigned kStripes[6] = {0xE8505B, 0x3D7DD8, 0x43B96E, 0xF6C945, 0xF27BBD, 0x38D0E0};
    for (int i = 0; i < 6; ++i)
        ui.Box(&menu, "MenuSand" + std::to_string(i), {0, -960.0f + 0.5f * kBand + kBand * static_cast<float>(i)}, {1080, kBand},
               Color::Hex(kStripes[5 - i]), 0.0f);
    ui.Text(&menu, "MenuTitle", {0, 520}, "GRAINLINE", 132, kInk, true);
    ui.Text(&menu, "MenuSubtitle", {0, 410}, "drop the sand, clear the colours", 40, kInkSoft);
    // The star and its caption centred together over the best score.
    ui.Icon(&menu, "MenuStar", {-62, 160}, 52, icons.star, kGold);
    ui.Text(&menu, "MenuBestCaption", {28, 160}, "BEST", 40, kInkSoft, true);
    // The controller's start fills it with the stored best.
    canvas.GameHighscoreTxt = &ui.Text(&menu, "MenuHighscoreTxt", {0, 80}, "0", 72, kInk, true);
    ui.Text(&menu, "MenuMilestoneCaption", {0, 0}, "LAST MILESTONE", 28, kInkSoft, true);
    canvas.MenuCurrentMilestoneTxt = &ui.Text(&menu, "MenuCurrentMilestoneTxt", {0, -44}, "", 36, kInkSoft);
    SceneObject& play = ui.Pill(&menu, "PlayBtn", {0, -220}, {480, 150}, kGo, "PLAY", icons.play);
    BindButton(play, "PlayButtonPressed", [&canvas] { canvas.PlayButtonPressed(); });
    // Far enough apart that the keyboard's focus ring around one stays off the next.
    SceneObject& stats = ui.Pill(&menu, "StatsBtn", {0, -393}, {300, kFingerSize}, kPanel, "Stats", icons.star, 100);
    BindButton(stats, "OpenStats", [&canvas] { canvas.OpenStatsScreen(); });
    // Bound by the playback screen's builder (WatchBestGame).
    SceneObject& watch = ui.Pill(&menu, "MenuWatchBestBtn", {0, -542}, {460, kFingerSize}, kSky, "Watch best game", icons.play, 104);
    // The menu fills the screen: its backdrop is paper, not a dimmed game. The game opens on it.
    canvas.MainMenuCanvas = &screen.Finish(kPaper);
    canvas.MainMenuCanvas->SetActive(true);
    return watch;
}

}  // namespace builders
