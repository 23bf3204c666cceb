// The layout for the screen's shape: tall phones use the normal progress bar; 3:4 screens their
// own, with the bomb and gem buttons and the throw overlay lower down.
#include "Scripts/TabletScreen.h"
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"

void PixelBoard::UpdateUIBasedOnAspectRatio() {
    if (IsThreeByFourScreen(GetScene())) {
        MilestoneProgressBar = IPAD_MilestoneProgressBar;
        MoveDown(BuyBombBtn, 60.0f);
        MoveDown(GemAwardBtnHolder, 60.0f);
        MoveDown(BombThrowScreen, 135.0f);
    } else {
        MilestoneProgressBar = Normal_MilestoneProgressBar;
    }
    if (auto* canvas = Required(InGameCanvas, "InGameCanvas")) canvas->SetMilestoneProgressBarObject(MilestoneProgressBar);
}
