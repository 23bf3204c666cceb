// The board's two walls, which flash in the colour of a cleared band.
#pragma once

#include "platform/Scene.h"

class WallAnim : public BehaviourOf<WallAnim> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnStart() override;
    // Tints both walls and plays their flash.
    void StartMatchEffect(Color color);

    SceneObject* LeftWall = nullptr;
    SceneObject* RightWall = nullptr;

private:
    Animation* animator = nullptr;
};
