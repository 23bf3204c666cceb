// The tutorial (and help) screen's layout: on a 3:4 screen its title moves up and its instructions
// down, once, when the screen is first shown.
#pragma once

#include "engine/SceneObject.h"

class HelpButtonTutorial : public BehaviourOf<HelpButtonTutorial> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnCreate() override { UpdateUIBasedOnAspectRatio(); }

    void UpdateUIBasedOnAspectRatio();

    // ---- Scene references, in declaration order. ----
    SceneObject* ContinueButton = nullptr;  // stays where the scene put it
    SceneObject* Title = nullptr;
    SceneObject* Instructions = nullptr;
};
