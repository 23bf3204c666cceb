/*
 * Carries out the presses on the settings screen. A preference switch takes its new state from the
 * stored value, writes it back, sets the off icon to match and ends with the click sound. Sound
 * and colour-blind changes are also applied to the running scene at once; vibration, tap to place
 * and reduce motion are only stored here. Full screen goes through the desktop window instead, and
 * its icon is read back from there. Restart takes two steps: a question opened as an overlay, then
 * a confirmation that deletes the save before handing over to the canvas.
 */
#include "Scripts/Settings.h"

#include "Scripts/Canvas.h"
#include "Scripts/SavedGameFile.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "engine/AudioSource.h"
#include "platform/DataFolder.h"
#include "engine/Overlays.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"

namespace {
void Show(SceneObject* o, bool shown) {
    // Null is accepted, so a missing icon does not stop a switch from being stored and applied.
    if (o) o->SetActive(shown);
}
}  // namespace

void Settings::SetToggleOffIconsOnStart() {
    if (Prefs().HasKey(soundToggleKey) && Prefs().GetInt(soundToggleKey) == 1) Show(Required(SoundOffIcon, "SoundOffIcon"), false);
    if (Prefs().HasKey(vibrationToggleKey) && Prefs().GetInt(vibrationToggleKey) == 1) Show(Required(VibrationOffIcon, "VibrationOffIcon"), false);
    if (Prefs().HasKey(colorBlindToggleKey) && Prefs().GetInt(colorBlindToggleKey) == 1) Show(Required(ColorBlindOffIcon, "ColorBlindOffIcon"), false);
    if (Prefs().GetInt(tapToPlaceKey) == 1) Show(Required(TapToPlaceOffIcon, "TapToPlaceOffIcon"), false);
    if (Prefs().HasKey(reduceMotionToggleKey) && Prefs().GetInt(reduceMotionToggleKey) == 1) Show(Required(ReduceMotionOffIcon, "ReduceMotionOffIcon"), false);
}

void Settings::ToggleSound() {
    if (Prefs().GetInt(soundToggleKey) == 1) {
        Prefs().SetInt(soundToggleKey, 0);
        Show(Required(SoundOffIcon, "SoundOffIcon"), true);
        GetScene().Audio().SetListenerVolume(0.0f);
    } else {
        Prefs().SetInt(soundToggleKey, 1);
        Show(Required(SoundOffIcon, "SoundOffIcon"), false);
        GetScene().Audio().SetListenerVolume(1.0f);
    }
    Click();
}

void Settings::ToggleVibration() {
    if (Prefs().GetInt(vibrationToggleKey) == 1) {
        Prefs().SetInt(vibrationToggleKey, 0);
        Show(Required(VibrationOffIcon, "VibrationOffIcon"), true);
    } else {
        Prefs().SetInt(vibrationToggleKey, 1);
        Show(Required(VibrationOffIcon, "VibrationOffIcon"), false);
    }
    Click();
}

void Settings::ToggleColorBlind() {
    // Anything other than a stored 1 counts as off: a stored 0 makes `on` true, so 1 is written
    // and the off icon hidden.
    const bool on = Prefs().GetInt(colorBlindToggleKey) != 1;
    Prefs().SetInt(colorBlindToggleKey, on ? 1 : 0);
    Show(Required(ColorBlindOffIcon, "ColorBlindOffIcon"), !on);
    GetScene().SetColorBlindLook(on);
    Click();
}

void Settings::ToggleFullscreen() {
    DesktopWindow* desktop = GetScene().Desktop();
    if (!desktop) return;
    desktop->SetFullscreen(!desktop->Fullscreen());
    // Reads the window again instead of assuming the change took effect, and updates the icon
    // without waiting for the next frame tick.
    ShowFullscreenState();
    Click();
}

void Settings::ShowFullscreenState() {
    const DesktopWindow* desktop = GetScene().Desktop();
    if (!desktop || !FullscreenOffIcon) return;
    const bool off = !desktop->Fullscreen();
    // This runs on every frame tick, so the icon is touched only when its state differs from the
    // window's.
    if (FullscreenOffIcon->ActiveSelf() != off) FullscreenOffIcon->SetActive(off);
}

void Settings::ToggleTapToPlace() {
    const bool on = Prefs().GetInt(tapToPlaceKey) != 1;
    Prefs().SetInt(tapToPlaceKey, on ? 1 : 0);
    Show(Required(TapToPlaceOffIcon, "TapToPlaceOffIcon"), !on);
    Click();
}

void Settings::ToggleReduceMotion() {
    const bool on = Prefs().GetInt(reduceMotionToggleKey) != 1;
    Prefs().SetInt(reduceMotionToggleKey, on ? 1 : 0);
    Show(Required(ReduceMotionOffIcon, "ReduceMotionOffIcon"), !on);
    Click();
}

void Settings::RestartButton() {
    Click();
    if (!Required(RestartConfirm, "RestartConfirm")) return;
    RestartConfirm->SetActive(true);
    Trigger(RestartConfirm, "SlideIn");
    // Opened as an overlay only once active, and closed in RestartCancelButton before being
    // hidden, so these two methods keep the question active for as long as it is open.
    GetScene().Overlays().Open(*RestartConfirm);
}

void Settings::RestartCancelButton() {
    Click();
    if (!RestartConfirm) return;
    GetScene().Overlays().Close(*RestartConfirm);
    RestartConfirm->SetActive(false);
}

void Settings::RestartConfirmButton() {
    // Deleted before the reload, so the new game cannot find the old one.
    savedgame::DeleteFile(GetScene().Files(), Log());
    if (auto* canvas = Required(Canvas, "Canvas")) canvas->RestartButtonPressed();
}

void Settings::HomeButton() {
    // The save has to come before the reload, which replaces the scene holding the board.
    if (auto* canvas = Required(Canvas, "Canvas")) canvas->PixelBoardSaveData();
    GetScene().Reload();
}

void Settings::Click() {
    if (auto* sounds = Required(SoundsObject, "SoundsObject")) sounds->PlayButtonClickSound();
}

std::vector<SceneReference> Settings::SceneReferences() const {
    return {Ref("Canvas", Canvas), Ref("SoundsObject", SoundsObject), Ref("SoundOffIcon", SoundOffIcon),
            Ref("VibrationOffIcon", VibrationOffIcon), Ref("ColorBlindOffIcon", ColorBlindOffIcon),
            Ref("TapToPlaceOffIcon", TapToPlaceOffIcon), Ref("ReduceMotionOffIcon", ReduceMotionOffIcon),
            Ref("RestartConfirm", RestartConfirm)};
}
