#include "Scripts/Canvas.h"

void Canvas::OnStart() {
    if (ScoreIncHolder) ScoreAnimOriginalPos = ScoreIncHolder->LocalPosition().xy();
}

// The popup and the game-over count arrive with the score display.
void Canvas::StartScoreIncrementAnim(int, float, Color, int) {}
void Canvas::SetGameoverScreenScore(int) {}
