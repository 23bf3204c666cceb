// The banner over the board while a bought bomb waits for the tap that drops it.
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/ScreenKit.h"

using namespace scenekit;

namespace builders {

void BuildBombThrowScreen(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas) {
    ScreenBuilder screen(scene, canvasObj, "BombThrowScreen", {0, 640}, {860, 200}, Color::Hex(0x2B2D42, 0.85f), 40.0f,
                         Entrance::Cut);
    SceneObject& card = screen.Card();
    const Ui& ui = screen.Content();
    ui.Icon(&card, "BombThrowIcon", {-330, 0}, 110, pictures::GameIcons().bomb);
    ui.Text(&card, "BombThrowText", {50, 0}, "Tap the board to drop the bomb", 40, kPaper, true);
    board.BombThrowScreen = canvas.BombThrowScreen = &screen.Finish();
}

}  // namespace builders
