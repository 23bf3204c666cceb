// How to play: three numbered steps and a continue button that shows once they have been read; in
// the desktop window a small line of the keys under the title.
#include <string>

#include "Scripts/Canvas.h"
#include "Scripts/HelpButtonTutorial.h"
#include "scene/Builders.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

void BuildTutorialScreen(Scene& scene, SceneObject& canvasObj, Canvas& canvas) {
    ScreenBuilder screen(scene, canvasObj, "TutorialObject", {0, 0}, {940, 1300}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    TextLabel& title = ui.Text(&card, "Title", {0, 540}, "HOW TO PLAY", 72, kPaper, true);
    SceneObject& steps = scene.CreateObject("Instructions", &card);
    static const char* const kLines[3] = {"Drag a shape from a holder\nonto the board.",
                                          "Sand of one colour that reaches\nfrom wall to wall clears.",
                                          "Chain clears for combos.\nKeep the top of the board free!"};
    static const unsigned kBadges[3] = {0xE8505B, 0x3D7DD8, 0x43B96E};
    for (int i = 0; i < 3; ++i) {
        const float y = 330.0f - 230.0f * static_cast<float>(i);
        SceneObject& badge = ui.Box(&steps, "Step" + std::to_string(i), {-370, y}, {90, 90}, Color::Hex(kBadges[i]), 45);
        ui.Text(&badge, "StepNumber", {0, 0}, std::to_string(i + 1), 48, kPaper, true);
        ui.Text(&steps, "StepText" + std::to_string(i), {-300, y}, kLines[i], 38, kPaper, false, TextAlign::Left);
    }
    if (scene.Desktop()) {
        // Between the title and the steps, where it stays clear of both when a 3:4 screen moves them apart.
        ui.Text(&card, "Keys", {0, 448},
                "Keys: 1 2 3 pick up a shape · ← → move it · Space drops it\n"
                "Tab Enter buttons · Esc settings · P pause · F11 full screen",
                28, kPaperFaint);
    }
    SceneObject& cont = ui.Pill(&card, "TutorialContinueBtn", {0, -520}, {460, 130}, kGo, "CONTINUE");
    cont.SetActive(false);
    BindButton(cont, "TutorialContinueButton", [&canvas] { canvas.TutorialContinueButton(); });
    canvas.TutorialContinueBtn = &cont;
    canvas.TutorialObject = &screen.Finish();
    // On a 3:4 screen the title moves up and the steps down, when the screen first shows.
    auto& layout = canvas.TutorialObject->AddComponent<HelpButtonTutorial>();
    layout.ContinueButton = &cont;
    layout.Title = &title.Object();
    layout.Instructions = &steps;
}

}  // namespace builders
