// Removes the object whose animation leaves the state that carries this (a cleared grain's vanishing clip).
#pragma once

#include "engine/SceneObject.h"

class Destoyable : public AnimationStateBehaviour {
public:
    void OnStateExit(Animation& animation, const std::string& state, int layerIndex) override;
};
