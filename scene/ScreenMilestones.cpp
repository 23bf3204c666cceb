// The two milestone screens, which stop the game until their continue button is pressed: a new
// sand colour, and a score milestone reached.
#include <functional>
#include <string>
#include <utility>

#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

namespace {

// What the two share below their own contents: how rare the moment is, and the button that pays
// the milestone's gems.
void RarityAndContinue(const Ui& ui, SceneObject& card, const std::string& prefix, std::string handler, std::function<void()> onPress) {
    ui.Text(&card, prefix + "Caption", {0, -260}, "of players never get this far", 34, kPaperFaint);
    SceneObject& cont = ui.Pill(&card, prefix + "ContinueBtn", {0, -370}, {520, kFingerSize}, kGo, "Continue  +10", pictures::GameIcons().gem, 110);
    BindButton(cont, std::move(handler), std::move(onPress));
}

}  // namespace

// One clear can open both: the milestone screen then lies over the colour unlock, and the two rest a
// little apart so that the unlock's title ("NEW SAND COLOUR!") still reads above the milestone's
// card until its own turn comes.
constexpr float kUnlockRestY = 180.0f;
constexpr float kMilestoneRestY = 0.0f;  // its Continue stays clear of the holders under it

void BuildColorUnlockScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    ScreenBuilder screen(scene, canvasObj, "ColorUnlockScreen", {0, kUnlockRestY}, {900, 900}, kPanel, 40.0f, Entrance::Slide);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    SceneObject& sand = ui.Box(&card, "ColorUnlockSand", {0, 100}, {300, 300}, kWhite, 30, pictures::GameIcons().sandBlock);
    ui.Icon(&sand, "ColorUnlockShine", {-80, 80}, 90, pictures::GameIcons().glow, kWhite);
    board.ColorUnlockSand = sand.GetComponent<UiImage>();
    board.MilestoneColorUnlockStat = &ui.Text(&card, "MilestoneColorUnlockStat", {0, -200}, "", 40, kPaper);
    ui.Text(&card, "ColorUnlockTitle", {0, 340}, "NEW SAND COLOUR!", 66, kGold, true);
    RarityAndContinue(ui, card, "ColorUnlock", "ColorUnlockScreenContinueButton", [&canvas] { canvas.ColorUnlockScreenContinueButton(); });
    board.ColorUnlockScreen = canvas.ColorUnlockScreen = &screen.Finish();
}

void BuildScoreReachedScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    ScreenBuilder screen(scene, canvasObj, "ScoreReachedScreen", {0, kMilestoneRestY}, {900, 900}, kPanel, 40.0f, Entrance::Slide);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    board.scoreReachedScreenString = &ui.Text(&card, "scoreReachedScreenString", {0, 100}, "", 96, kPaper, true);
    board.MilestoneScoreTargetStat = &ui.Text(&card, "MilestoneScoreTargetStat", {0, -200}, "", 40, kPaper);
    ui.Icon(&card, "ScoreReachedStar", {0, 290}, 130, pictures::GameIcons().star, kGold);
    ui.Text(&card, "ScoreReachedTitle", {0, 190}, "MILESTONE!", 60, kPaper, true);
    RarityAndContinue(ui, card, "ScoreReached", "ScoreReachedScreenContinueButton", [&canvas] { canvas.ScoreReachedScreenContinueButton(); });
    board.ScoreReachedScreen = canvas.ScoreReachedScreen = &screen.Finish();
}

}  // namespace builders
