// The playback screen: a bar along the bottom saying what is shown, with the game's progress,
// pause, faster and leave, and where the recording lies. Nothing else of it covers the screen: the
// played-back game shows through.
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/PlaybackScreen.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

PlaybackScreen& BuildPlaybackScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    const Ui ui{scene, kCardOrder};
    const Ui content = ui.Layer(kContentOrder);
    SceneObject& root = scene.CreateObject("PlaybackScreen", &canvasObj);
    auto& playback = root.AddComponent<PlaybackScreen>();
    playback.Screen = &root;
    playback.SoundsObject = canvas.soundsObject;

    // One bar along the bottom, over the played game's purse and banner, clear of its score.
    SceneObject& bar = ui.Box(&root, "PlaybackBar", {0, -820}, {1080, 280}, Color::Hex(0x2B2D42, 0.96f), 28);
    playback.StatusTxt = &content.Text(&bar, "PlaybackStatusTxt", {0, 95}, "", 34, kPaper, true);
    content.Box(&bar, "PlaybackTrack", {0, 50}, {980, 12}, kPanelLight, 6);
    SceneObject& fill = content.Layer(kContentOrder + 1).Box(&bar, "PlaybackFill", {0, 50}, {980, 12}, kGold, 6);
    playback.ProgressFill = fill.GetComponent<UiImage>();
    playback.ProgressFill->fillAmount = 0.0f;
    playback.WhereTxt = &content.Text(&bar, "PlaybackWhereTxt", {0, -122}, "", 20, kPaperFaint);

    SceneObject& controls = scene.CreateObject("PlaybackControls", &bar);
    playback.Controls = &controls;
    // A rounded button and its caption, which the screen rewrites as the playback goes.
    const auto button = [&](SceneObject& parent, const char* name, Vector2 at, float width, Color color, const char* text,
                            TextLabel*& label) -> SceneObject& {
        SceneObject& b = content.Box(&parent, name, at, {width, kFingerSize}, color, kFingerSize / 2);
        label = &content.Layer(kContentOrder + 1).Text(&b, std::string(name) + "Label", {0, 0}, text, 38, kPaper, true);
        return b;
    };
    SceneObject& pause = button(controls, "PlaybackPauseBtn", {-330, -40}, 280, kPanelLight, "Pause", playback.PauseLabel);
    BindButton(pause, "TogglePlaybackPause", [&playback] { playback.TogglePlaybackPause(); });
    SceneObject& faster = button(controls, "PlaybackFasterBtn", {-40, -40}, 200, kSky, "1\xC3\x97", playback.SpeedLabel);
    BindButton(faster, "PlaybackFaster", [&playback] { playback.PlaybackFaster(); });
    SceneObject& leave = content.Pill(&bar, "PlaybackLeaveBtn", {310, -40}, {320, kFingerSize}, kCoral, "Leave", icons.close, 104);
    BindButton(leave, "LeavePlayback", [&playback] { playback.LeavePlayback(); });

    root.SetActive(false);
    return playback;
}

}  // namespace builders
