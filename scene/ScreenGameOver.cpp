// The game-over screen: the final score counting up, the best one, the button to play again, Home
// and "Watch best game".
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

SceneObject& BuildGameOverScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    const auto& icons = pictures::GameIcons();
    ScreenBuilder screen(scene, canvasObj, "GameOverScreen", {0, 0}, {900, 1300}, kPanel, 40.0f, Entrance::Pop);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    canvas.gameOverScreenScore = &ui.Text(&card, "gameOverScreenScore", {0, 110}, "0", 96, kPaper, true);
    canvas.gameOverScreenHighScore = &ui.Text(&card, "gameOverScreenHighScore", {0, -30}, "0", 48, kPaper);
    SceneObject& restart = ui.Box(&card, "RestartBtn", {0, -220}, {560, 140}, kGo, 40);
    ui.Text(&restart, "RestartLabel", {0, 0}, "Play again", 48, kPaper, true);
    BindButton(restart, "RestartButtonPressed", [&canvas] { canvas.RestartButtonPressed(); });
    ui.Icon(&restart, "RestartBtnIcon", {-200, 0}, 70, icons.restart, kPaper);
    // Home: the scene reloads to the main menu instead of straight into a new game. The buttons stand
    // far enough apart that the keyboard's focus ring around one stays off the next.
    SceneObject& home = ui.Box(&card, "GameOverHomeBtn", {0, -385}, {400, kFingerSize}, kSky, 40);
    ui.Text(&home, "GameOverHomeLabel", {30, 0}, "Home", 44, kPaper, true);
    ui.Icon(&home, "GameOverHomeIcon", {-110, 0}, 60, icons.home, kPaper);
    BindButton(home, "GameOverHomeButton", [&canvas] { canvas.GameOverHomeButton(); });
    ui.Text(&card, "GameOverTitle", {0, 420}, "GAME OVER", 84, kPaper, true);
    ui.Text(&card, "GameOverScoreCaption", {0, 200}, "SCORE", 34, kPaperSoft, true);
    ui.Icon(&card, "GameOverBestStar", {-70, 20}, 40, icons.star, kGold);
    ui.Text(&card, "GameOverBestCaption", {10, 20}, "BEST", 34, kPaperSoft, true);
    // Bound by the playback screen's builder (WatchBestGame).
    SceneObject& watch = ui.Pill(&card, "GameOverWatchBestBtn", {0, -550}, {440, kFingerSize}, kPanelLight, "Watch best game", icons.play, 104);
    board.GameOverScreen = &screen.Finish();
    return watch;
}

}  // namespace builders
