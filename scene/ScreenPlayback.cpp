// The playback screen: a band at the top saying what is shown, and a bar at the bottom with the
// game's progress, pause, faster and leave. Nothing else of it covers the screen: the played-back
// game shows through.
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

    SceneObject& band = ui.Box(&root, "PlaybackBand", {0, 870}, {1040, 150}, Color::Hex(0x2B2D42, 0.88f), 36);
    playback.StatusTxt = &content.Text(&band, "PlaybackStatusTxt", {0, 22}, "", 44, kPaper, true);
    playback.WhereTxt = &content.Text(&band, "PlaybackWhereTxt", {0, -40}, "", 22, kPaperFaint);

    SceneObject& bar = ui.Box(&root, "PlaybackBar", {0, -850}, {1040, 200}, Color::Hex(0x2B2D42, 0.88f), 40);
    content.Box(&bar, "PlaybackTrack", {0, 70}, {960, 16}, kPanelLight, 8);
    SceneObject& fill = content.Layer(kContentOrder + 1).Box(&bar, "PlaybackFill", {0, 70}, {960, 16}, kGold, 8);
    playback.ProgressFill = fill.GetComponent<UiImage>();
    playback.ProgressFill->fillAmount = 0.0f;

    SceneObject& controls = scene.CreateObject("PlaybackControls", &bar);
    playback.Controls = &controls;
    // A rounded button and its caption, which the screen rewrites as the playback goes.
    const auto button = [&](SceneObject& parent, const char* name, Vector2 at, float width, Color color, const char* text,
                            TextLabel*& label) -> SceneObject& {
        SceneObject& b = content.Box(&parent, name, at, {width, 110}, color, 55);
        label = &content.Layer(kContentOrder + 1).Text(&b, std::string(name) + "Label", {0, 0}, text, 40, kPaper, true);
        return b;
    };
    SceneObject& pause = button(controls, "PlaybackPauseBtn", {-320, -20}, 300, kPanelLight, "Pause", playback.PauseLabel);
    BindButton(pause, "TogglePlaybackPause", [&playback] { playback.TogglePlaybackPause(); });
    SceneObject& faster = button(controls, "PlaybackFasterBtn", {0, -20}, 240, kSky, "1\xC3\x97", playback.SpeedLabel);
    BindButton(faster, "PlaybackFaster", [&playback] { playback.PlaybackFaster(); });
    SceneObject& leave = content.Pill(&bar, "PlaybackLeaveBtn", {320, -20}, {300, 110}, kCoral, "Leave", icons.close);
    BindButton(leave, "LeavePlayback", [&playback] { playback.LeavePlayback(); });

    root.SetActive(false);
    return playback;
}

}  // namespace builders
