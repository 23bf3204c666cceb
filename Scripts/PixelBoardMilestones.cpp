// Score milestones and colour unlocks, with their screens and the progress bar.
#include "Scripts/PixelBoard.h"

#include "Scripts/MilestoneProgressBar.h"

void PixelBoard::ColorUnlockCheck() {}
void PixelBoard::ScoreReachedCheck() {}
std::string PixelBoard::CalculatePeopleStat(double) { return {}; }

void PixelBoard::UpdateProgressBarMilestones() {
    if (auto* bar = ComponentOn<::MilestoneProgressBar>(MilestoneProgressBar)) bar->SetMilestones(prevScoreTarget, nextScoreTarget);
}
