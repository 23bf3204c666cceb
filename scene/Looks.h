// The looks and sounds of the game scene: pictures, captions, icons, screen furniture and clips,
// laid over the objects that the scene builder made (and the screens it does not make yet).
#pragma once

#include "platform/Scene.h"

// Dresses the freshly built scene. Finds objects by name, so it never changes what the game's
// code refers to; objects it adds are decoration, or screens that no builder has made yet (left
// hidden, as their behaviour arrives with them).
void DressGameScene(Scene& scene);
