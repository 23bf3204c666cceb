/*
 * Runs the overlay on which a recorded game is watched. The buttons pass commands to the scene's
 * GamePlayback, and Show copies its state back to the labels and the progress bar, after a command
 * and again at each frame tick. No playback state is kept here, so the widgets follow whatever the
 * playback reports, and a scene without one is allowed for throughout.
 */
#include "Scripts/PlaybackScreen.h"

#include <string>

#include "Scripts/NumberFormat.h"
#include "Scripts/Sounds.h"
#include "engine/Overlays.h"
#include "platform/Playback.h"

void PlaybackScreen::Click() {
    if (auto* sounds = SoundsObject.get()) sounds->PlayButtonClickSound();
}

void PlaybackScreen::WatchBestGame() {
    Click();
    if (!Required(Screen, "Screen")) return;
    Screen->SetActive(true);
    GetScene().Overlays().Open(*Screen);
    std::string why = "Nothing to watch here";
    GamePlayback* playback = GetScene().Playback();
    // Without a playback the default reason stands; otherwise WatchBest is handed the text to
    // replace. A true result also means playback is not null, which the FilePath call below relies
    // on.
    const bool watching = playback && playback->WatchBest(*Screen, &why);
    if (Required(Controls, "Controls")) Controls->SetActive(watching);
    if (!watching && Required(StatusTxt, "StatusTxt")) StatusTxt->text = why;
    if (WhereTxt) WhereTxt->text = watching ? "Recorded in " + playback->FilePath() : "";
    // Emptied here because Show leaves the bar alone while the playback is idle.
    if (ProgressFill) ProgressFill->fillAmount = 0.0f;
    Show();
}

void PlaybackScreen::TogglePlaybackPause() {
    Click();
    if (GamePlayback* playback = GetScene().Playback()) playback->SetPaused(!playback->Paused());
    Show();
}

void PlaybackScreen::PlaybackFaster() {
    Click();
    // Steps 1, 2, 4 and then back to 1.
    if (GamePlayback* playback = GetScene().Playback()) playback->SetSpeed(playback->Speed() >= 4 ? 1 : playback->Speed() * 2);
    Show();
}

void PlaybackScreen::LeavePlayback() {
    Click();
    // Comes before the Screen test, so the playback is told to leave even when there is no screen
    // to close.
    if (GamePlayback* playback = GetScene().Playback()) playback->Leave();
    if (!Screen) return;
    GetScene().Overlays().Close(*Screen);
    Screen->SetActive(false);
}

void PlaybackScreen::OnFrameTick() { Show(); }

void PlaybackScreen::Show() {
    GamePlayback* playback = GetScene().Playback();
    // Returning on Idle keeps the reason WatchBestGame wrote from being replaced at the next tick.
    if (!playback || playback->GetState() == GamePlayback::State::Idle) return;
    if (PauseLabel) PauseLabel->text = playback->Paused() ? "Play" : "Pause";
    if (SpeedLabel) SpeedLabel->text = std::to_string(playback->Speed()) + "\xC3\x97";  // "2×"
    if (ProgressFill) ProgressFill->fillAmount = playback->Progress();
    if (!StatusTxt) return;
    switch (playback->GetState()) {
        case GamePlayback::State::Finding:
            // The cast cuts off the fraction: 0.999 shows 99%, and 100% appears only once progress
            // reaches 1.
            StatusTxt->text = "Finding the game\xE2\x80\xA6 " + std::to_string(static_cast<int>(playback->Progress() * 100.0f)) + "%";
            break;
        case GamePlayback::State::Playing:
            StatusTxt->text = playback->WatchingBest()
                                  ? "Best game \xC2\xB7 " + FormatN0(playback->Score()) + " of " + FormatN0(playback->FinalScore())
                                  : "Replay \xC2\xB7 score " + FormatN0(playback->Score());
            break;
        case GamePlayback::State::Ended:
            StatusTxt->text = "The end \xC2\xB7 " + FormatN0(playback->FinalScore());
            break;
        case GamePlayback::State::Idle: break;
    }
}

std::vector<SceneReference> PlaybackScreen::SceneReferences() const {
    // Also lists the widgets the code can do without: WhereTxt, PauseLabel, SpeedLabel and
    // ProgressFill are skipped when null.
    return {Ref("Screen", Screen),         Ref("StatusTxt", StatusTxt),   Ref("WhereTxt", WhereTxt),
            Ref("PauseLabel", PauseLabel), Ref("SpeedLabel", SpeedLabel), Ref("ProgressFill", ProgressFill),
            Ref("Controls", Controls),     Ref("SoundsObject", SoundsObject)};
}
