// "Watch best game": the best game this device has recorded, played back over everything with a
// bar to pause it, hurry it on at 2× or 4× and leave. Opened from the main menu and from the
// game-over screen; the playing back itself is the platform's (platform/Playback.h).
#pragma once

#include <vector>

#include "engine/SceneObject.h"

class Sounds;

class PlaybackScreen : public BehaviourOf<PlaybackScreen> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnFrameTick() override;

    // Puts the screen on top and starts the best game; where there is none, says why.
    void WatchBestGame();
    void TogglePlaybackPause();
    // 1× → 2× → 4× → 1×.
    void PlaybackFaster();
    void LeavePlayback();

    // ---- Scene references, in declaration order. ----
    SceneObject* Screen = nullptr;
    TextLabel* StatusTxt = nullptr;
    TextLabel* WhereTxt = nullptr;
    TextLabel* PauseLabel = nullptr;
    TextLabel* SpeedLabel = nullptr;
    UiImage* ProgressFill = nullptr;
    SceneObject* Controls = nullptr;  // pause and faster: hidden when there is nothing to watch
    ObjectRef<Sounds> SoundsObject;

private:
    void Click();
    void Show();
};
