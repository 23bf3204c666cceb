// The game scene, assembled in code: every object, component, reference, colour and clip. Each
// group of objects has its builder (scene/Builders.h); this file names the order they run in.
#pragma once

#include "Scripts/HolderGeometry.h"
#include "engine/SceneObject.h"

// World placement of the board and the camera that frames it with the holders below.
namespace layout {
inline constexpr Vector3 kCameraPosition{2.1f, 2.05f, -10.0f};
inline constexpr float kCameraHalfHeight = 4.2f;
inline constexpr const auto& kHolderCentres = holders::kCentres;
}  // namespace layout

// Builds the scene into `scene` (called at load and at every reload): every object once, complete.
void BuildGameScene(Scene& scene);
