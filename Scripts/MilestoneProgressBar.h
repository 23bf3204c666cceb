// The bar that fills from the last score milestone to the next, easing towards the score.
#pragma once

#include <string>

#include "engine/SceneObject.h"

class PixelBoard;

class MilestoneProgressBar : public BehaviourOf<MilestoneProgressBar> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnFixedStep() override { UpdateProgressBar(); }

    // Sets the bar's two ends and their labels ("75k", "1.05M"; the left end of a first bar reads "0").
    void SetMilestones(int prevMilestone, int nextMilestone);
    // A milestone as the bar's labels show it.
    static std::string Compact(int value);

private:
    void UpdateProgressBar();

    int NextMilestone = 0;
    int PrevMilestone = 0;

public:
    TextLabel* PrevMilestoneText = nullptr;
    TextLabel* NextMilestoneText = nullptr;
    UiImage* ProgressFillImage = nullptr;
    ObjectRef<::PixelBoard> PixelBoard;
    float fillSpeed = 8.0f;  // per second of game time
};
