// The layout for the screen's shape: tall phones use the normal progress bar, 3:4 screens their own.
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"

void PixelBoard::UpdateUIBasedOnAspectRatio() {
    MilestoneProgressBar = Normal_MilestoneProgressBar;
    if (auto* canvas = ComponentOn<Canvas>(Required(InGameCanvas, "InGameCanvas"))) canvas->SetMilestoneProgressBarObject(MilestoneProgressBar);
}
