// The ad break's notice, shown for a moment before its interstitial.
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

// Contents are placed from the card's centre, so they travel with it as it slides in from below.
// There is no button here: showing and hiding the card is left to code that holds the board's
// pointer.
void BuildAdBreakScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board) {
    ScreenBuilder screen(scene, canvasObj, "AdBreakScreen", {0, 0}, {860, 420}, kPanel, 40.0f, Entrance::Slide);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Icon(&card, "AdBreakIcon", {0, 90}, 120, pictures::GameIcons().video, kGold);
    ui.Text(&card, "AdBreakTitle", {0, -30}, "AD BREAK", 64, kPaper, true);
    ui.Text(&card, "AdBreakText", {0, -110}, "A short ad, then 5 gems for you", 36, kPaperMuted);
    // Finish adds the dimmed backdrop and returns the card.
    board.AdBreakScreen = &screen.Finish();
}

}  // namespace builders
