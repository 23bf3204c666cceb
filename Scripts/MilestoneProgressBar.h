// The bar that fills from the last score milestone to the next.
#pragma once

#include "platform/Engine.h"

class MilestoneProgressBar : public BehaviourOf<MilestoneProgressBar> {
public:
    // Sets the bar's two ends and their labels.
    void SetMilestones(int prevMilestone, int nextMilestone);

    SceneObject* PixelBoard = nullptr;
    UiImage* ProgressBar = nullptr;
    TextLabel* PrevMilestoneText = nullptr;
    TextLabel* NextMilestoneText = nullptr;

private:
    int PrevMilestone = 0;
    int NextMilestone = 25000;
};
