// The settings screen: the sound, vibration, colour-blind, tap-to-place and reduce-motion switches,
// home, restart and close; in the desktop window a full-screen switch as well, under the others, on
// a card that much taller.
#include <algorithm>
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/Settings.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

namespace {

// The track colour of a switch drawn off; the on look uses kGo.
constexpr Color kSwitchOff = Color::Hex(0x8A8FA8);

// One switch row: icon, caption and the switch with its knob, drawn on. The row's off look is its
// off icon (`offName`): the crossed-out picture and the switch turned off, laid over the on look.
// It is built showing; the screen's start hides it while the switch is on.
SceneObject& SwitchRow(const Ui& ui, SceneObject& card, const std::string& name, float y, const PictureRef& icon,
                       const PictureRef& offIcon, const std::string& text, const std::string& offName) {
    // BuildSettingsScreen finds the row by this name to bind its press, so the whole row is the
    // button and not just the switch.
    SceneObject& row = ui.Box(&card, name, {0, y}, {720, 140}, kPanelLight, 30);
    ui.Icon(&row, name + "Icon", {-280, 0}, 84, icon, kPaper);
    ui.Text(&row, name + "Label", {-200, 0}, text, 44, kPaper, true, TextAlign::Left);
    SceneObject& toggle = ui.Box(&row, name + "Switch", {250, 0}, {140, 72}, kGo, 36);
    // The knob's centre is 34 right of the track's: 34 + 30 is 64 of the track's 70 half width,
    // which leaves the same margin of 6 as above and below it.
    ui.Box(&toggle, "Knob", {34, 0}, {60, 60}, kPaper, 30);

    // One order above the on look, so that the off look covers it instead of mixing with it.
    const Ui over = ui.Layer(ui.order + 1);
    // A bare parent for the whole off look: showing or hiding this one object switches the
    // picture, track and knob together.
    SceneObject& off = ui.scene.CreateObject(offName, &row);
    // In the row's own colour and larger than the 84 icon, so the on picture does not show through
    // the gaps of the crossed-out one.
    over.Box(&off, offName + "Backing", {-280, 0}, {100, 100}, kPanelLight, 20);
    over.Icon(&off, offName + "Picture", {-280, 0}, 84, offIcon, kPaper);
    // Same place, size and corners as the on switch, so it hides that one fully; its knob sits at
    // -34, mirrored.
    SceneObject& offSwitch = over.Box(&off, offName + "Switch", {250, 0}, {140, 72}, kSwitchOff, 36);
    over.Box(&offSwitch, "Knob", {-34, 0}, {60, 60}, kPaper, 30);
    return off;
}

}  // namespace

void BuildSettingsScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    // The rows of four switches, and more: reduce motion in every build, full screen in the desktop
    // window. The card grows by a row's pitch for each, centred as before.
    const bool desktop = scene.Desktop() != nullptr;
    constexpr float kRowPitch = 165.0f;
    const float extra = kRowPitch * (desktop ? 2.0f : 1.0f);
    const float top = 0.5f * extra;         // what lies above the added rows moves up half of them
    const float bottom = top - extra;       // and what lies below them down the other half
    // The card grows upward from where the three-switch card ended, so that its lowest buttons stay
    // clear of the holders (a finger on them there would also take hold of a holder's shape), as far
    // as the top of the screen allows.
    const float height = 1165.0f + extra;
    const float centreY = std::min(0.5f * height - 500.0f, 960.0f - 0.5f * height - 10.0f);
    ScreenBuilder screen(scene, canvasObj, "SettingsScreen", {0, centreY}, {860, height}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Text(&card, "SettingsTitle", {0, 482 + top}, "SETTINGS", 72, kPaper, true);
    auto& settings = card.AddComponent<Settings>();
    settings.Canvas = &canvasObj;
    settings.SoundsObject = canvas.soundsObject;
    settings.SoundOffIcon = &SwitchRow(ui, card, "SoundRow", 347 + top, icons.sound, icons.soundOff, "Sound", "SoundOffIcon");
    settings.VibrationOffIcon =
        &SwitchRow(ui, card, "VibrationRow", 182 + top, icons.vibration, icons.vibrationOff, "Vibration", "VibrationOffIcon");
    settings.ColorBlindOffIcon = &SwitchRow(ui, card, "ColorBlindRow", 17 + top, icons.colorBlind, icons.colorBlindOff,
                                            "Colour-blind", "ColorBlindOffIcon");
    settings.TapToPlaceOffIcon =
        &SwitchRow(ui, card, "TapToPlaceRow", -148 + top, icons.tap, icons.tapOff, "Tap to place", "TapToPlaceOffIcon");
    settings.ReduceMotionOffIcon = &SwitchRow(ui, card, "ReduceMotionRow", -148 - kRowPitch + top, icons.reduceMotion,
                                              icons.reduceMotionOff, "Reduce motion", "ReduceMotionOffIcon");
    BindButton(*card.FindChild("SoundRow"), "ToggleSound", [&settings] { settings.ToggleSound(); });
    BindButton(*card.FindChild("VibrationRow"), "ToggleVibration", [&settings] { settings.ToggleVibration(); });
    BindButton(*card.FindChild("ColorBlindRow"), "ToggleColorBlind", [&settings] { settings.ToggleColorBlind(); });
    BindButton(*card.FindChild("TapToPlaceRow"), "ToggleTapToPlace", [&settings] { settings.ToggleTapToPlace(); });
    BindButton(*card.FindChild("ReduceMotionRow"), "ToggleReduceMotion", [&settings] { settings.ToggleReduceMotion(); });
    if (desktop) {
        settings.FullscreenOffIcon = &SwitchRow(ui, card, "FullscreenRow", -148 - 2 * kRowPitch + top, icons.fullscreen,
                                                icons.fullscreenOff, "Full screen", "FullscreenOffIcon");
        BindButton(*card.FindChild("FullscreenRow"), "ToggleFullscreen", [&settings] { settings.ToggleFullscreen(); });
    }
    SceneObject& home = ui.Pill(&card, "HomeBtn", {-190, -323 + bottom}, {330, kFingerSize}, kSky, "Home", icons.home, 120);
    BindButton(home, "HomeButton", [&settings] { settings.HomeButton(); });
    SceneObject& restart = ui.Pill(&card, "SettingsRestartBtn", {190, -323 + bottom}, {330, kFingerSize}, kCoral, "Restart", icons.restart, 120);
    BindButton(restart, "RestartButton", [&settings] { settings.RestartButton(); });
    SceneObject& close = ui.Box(&card, "SettingsCloseBtn", {0, -488 + bottom}, {kFingerSize, kFingerSize}, kPanelLight, kFingerSize / 2);
    ui.Icon(&close, "SettingsCloseIcon", {0, 0}, 70, icons.close, kPaper);
    BindButton(close, "CloseSettingsScreen", [&canvas] { canvas.CloseSettingsScreen(); });
    canvas.SettingsScreen = &screen.Finish();

    // Restart asks once: the board would be lost.
    ScreenBuilder confirm(scene, canvasObj, "RestartConfirmScreen", {0, 0}, {820, 520}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& ask = confirm.Card();
    const Ui& askUi = confirm.Content();
    askUi.Text(&ask, "RestartConfirmTitle", {0, 150}, "Start a new game?", 60, kPaper, true);
    askUi.Text(&ask, "RestartConfirmText", {0, 60}, "Your board will be lost.", 40, kPaperMuted);
    BindButton(askUi.Pill(&ask, "RestartCancelBtn", {-190, -130}, {320, kFingerSize}, kPanelLight, "Cancel", nullptr, 120), "RestartCancelButton",
               [&settings] { settings.RestartCancelButton(); });
    BindButton(askUi.Pill(&ask, "RestartConfirmBtn", {190, -130}, {320, kFingerSize}, kCoral, "Restart", icons.restart, 120),
               "RestartConfirmButton", [&settings] { settings.RestartConfirmButton(); });
    settings.RestartConfirm = &confirm.Finish();
}

}  // namespace builders
