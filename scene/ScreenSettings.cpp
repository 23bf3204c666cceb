// The settings screen: the sound and vibration switches, home, restart and close.
#include <string>

#include "Scripts/Canvas.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

namespace {

// One switch row: icon, caption and the switch with its knob.
void SwitchRow(const Ui& ui, SceneObject& card, const std::string& name, float y, const PictureRef& icon, const std::string& text) {
    SceneObject& row = ui.Box(&card, name, {0, y}, {720, 140}, kPanelLight, 30);
    ui.Icon(&row, name + "Icon", {-280, 0}, 84, icon, kPaper);
    ui.Text(&row, name + "Label", {-200, 0}, text, 44, kPaper, true, TextAlign::Left);
    SceneObject& toggle = ui.Box(&row, name + "Switch", {250, 0}, {140, 72}, kGo, 36);
    ui.Box(&toggle, "Knob", {34, 0}, {60, 60}, kPaper, 30);
}

}  // namespace

void BuildSettingsScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "SettingsScreen", {0, 0}, {860, 1000}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Text(&card, "SettingsTitle", {0, 400}, "SETTINGS", 72, kPaper, true);
    SwitchRow(ui, card, "SoundRow", 200, icons.sound, "Sound");
    SwitchRow(ui, card, "VibrationRow", 30, icons.vibration, "Vibration");
    ui.Pill(&card, "HomeBtn", {-190, -190}, {330, 120}, kSky, "Home", icons.home);
    ui.Pill(&card, "SettingsRestartBtn", {190, -190}, {330, 120}, kCoral, "Restart", icons.restart);
    SceneObject& close = ui.Box(&card, "SettingsCloseBtn", {0, -380}, {120, 120}, kPanelLight, 60);
    ui.Icon(&close, "SettingsCloseIcon", {0, 0}, 70, icons.close, kPaper);
    canvas.SettingsScreen = &screen.Finish();
}

}  // namespace builders
