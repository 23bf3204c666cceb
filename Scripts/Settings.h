// The settings screen: the sound, vibration, colour-blind, tap-to-place and reduce-motion switches
// with their off icons, restart and home; in the desktop window also the full-screen switch.
//
// The switches live in the preference store ("SoundToggle", "VibrationToggle", "ColorBlindToggle",
// "TapToPlace", prefkeys::kReduceMotionToggle; 1 on, 0 off), so the screen keeps no state of its own and
// starts afresh with every scene load. The full-screen switch is the window's own state
// (platform/Desktop.h), which keeps the choice.
#pragma once

#include <string>

#include "Scripts/PrefKeys.h"
#include "engine/SceneObject.h"

class Canvas;
class Sounds;

class Settings : public BehaviourOf<Settings> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnStart() override { SetToggleOffIconsOnStart(); }
    // The full-screen switch shows the window as it is: F11 may change it while the screen is open.
    void OnFrameTick() override { ShowFullscreenState(); }

    // Hides each off icon whose switch is stored as on; never shows one, so the icons are built
    // visible and a switch that is off (or not stored yet) keeps its icon showing.
    void SetToggleOffIconsOnStart();
    // Flips the sound switch, its icon and the listener volume (0 or 1), then clicks: the click is
    // heard only when the sound has just come on.
    void ToggleSound();
    // Flips the vibration switch and its icon, then clicks. The board reads the switch afresh at
    // each vibration, so the next clear or blast obeys it.
    void ToggleVibration();
    // Flips the colour-blind switch (off until first pressed), its icon and the scene's colour-blind
    // look, then clicks. Only drawing changes: the grains keep their colour numbers, so what
    // matches, scores and is saved is the same either way.
    void ToggleColorBlind();
    // Fills the screen with the window, or gives it back its size, then clicks (the desktop window only).
    void ToggleFullscreen();
    // Flips the tap-to-place switch (off until first pressed) and its icon, then clicks. The touch
    // scan reads it at every frame: on, taps pick a shape up, aim it and drop it (see
    // PlayerInputManager); off, shapes are dragged.
    void ToggleTapToPlace();
    // Flips the reduce-motion switch (off until first pressed) and its icon, then clicks. The camera
    // reads the switch at each shake, so the next one obeys it.
    void ToggleReduceMotion();
    // Asks first ("Start a new game? Your board will be lost."): the board would be lost.
    void RestartButton();
    // The question's Restart: throws the saved game away, then restarts straight into a new game.
    void RestartConfirmButton();
    // The question's Cancel: back to the settings screen, nothing changed.
    void RestartCancelButton();
    // Saves the game, then reloads the scene: the menu comes up and Play continues the game.
    void HomeButton();

    // ---- Scene references, in declaration order. ----
    ObjectRef<::Canvas> Canvas;
    ObjectRef<Sounds> SoundsObject;
    SceneObject* SoundOffIcon = nullptr;
    SceneObject* VibrationOffIcon = nullptr;
    SceneObject* ColorBlindOffIcon = nullptr;
    SceneObject* TapToPlaceOffIcon = nullptr;
    SceneObject* ReduceMotionOffIcon = nullptr;
    SceneObject* RestartConfirm = nullptr;  // the question before a restart
    // Not a scene reference: only the desktop window's screen has the full-screen switch.
    SceneObject* FullscreenOffIcon = nullptr;

private:
    void Click();
    // Shows the full-screen switch's off icon while the window does not fill the screen.
    void ShowFullscreenState();

    std::string soundToggleKey = prefkeys::kSoundToggle;
    std::string vibrationToggleKey = prefkeys::kVibrationToggle;
    std::string colorBlindToggleKey = prefkeys::kColorBlindToggle;
    std::string tapToPlaceKey = prefkeys::kTapToPlace;
    std::string reduceMotionToggleKey = prefkeys::kReduceMotionToggle;
};
