// The board's two walls, which flash in the colour of a cleared band.
#pragma once

#include "engine/SceneObject.h"

class WallAnim : public BehaviourOf<WallAnim> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    void OnStart() override;
    // Tints both walls and plays their flash.
    void StartMatchEffect(Color color) { StartMatchEffect(color, color); }
    // The same, flashing in `colorBlindColor` while the scene draws its colour-blind look.
    void StartMatchEffect(Color color, Color colorBlindColor);

    SceneObject* LeftWall = nullptr;
    SceneObject* RightWall = nullptr;

private:
    Animation* animator = nullptr;
};
