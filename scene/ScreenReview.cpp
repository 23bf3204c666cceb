// The in-game review prompt: five stars, rate now or later.
#include <string>

#include "Scripts/IARManager.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

// Builds the prompt as a card that stays parked below the screen until its "SlideIn" trigger
// plays. Both buttons call back into `iar` through a captured reference, so it must outlive them.
void BuildReviewScreen(Scene& scene, SceneObject& canvasObj, IARManager& iar) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "InGameReviewScreen", {0, 0}, {860, 720}, kPanel, 40.0f, Entrance::Slide);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Text(&card, "ReviewTitle", {0, 250}, "ENJOYING GRAINLINE?", 56, kPaper, true);
    // Steps of 120 from -240 give x = -240, -120, 0, 120 and 240, so the row is centred on the
    // card.
    for (int i = 0; i < 5; ++i)
        ui.Icon(&card, "ReviewStar" + std::to_string(i), {-240.0f + 120.0f * static_cast<float>(i), 100}, 100, icons.star, kGold);
    ui.Text(&card, "ReviewText", {0, -30}, "A rating helps other players find us", 36, kPaperMuted);
    BindButton(ui.Pill(&card, "ReviewRateBtn", {150, -220}, {300, kFingerSize}, kGo, "Rate", icons.star, 110), "RateButton",
               [&iar] { iar.RateButton(); });
    BindButton(ui.Pill(&card, "ReviewLaterBtn", {-190, -220}, {240, kFingerSize}, kPanelLight, "Later", nullptr, 110), "LaterButton",
               [&iar] { iar.LaterButton(); });
    // Finish comes after the contents because it adds the backdrop as the card's final child.
    iar.InGameReviewScreen = &screen.Finish();
}

}  // namespace builders
