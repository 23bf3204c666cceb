#include "Scripts/MilestoneProgressBar.h"

void MilestoneProgressBar::SetMilestones(int prevMilestone, int nextMilestone) {
    PrevMilestone = prevMilestone;
    NextMilestone = nextMilestone;
}
