// The check that the scene is complete: every reference a behaviour needs is set.
#pragma once

#include <string>
#include <vector>

#include "engine/SceneObject.h"

// Each reference left unset, as "<object>.<field>" ("InGameCanvas.SettingsScreen"), in scene order.
std::vector<std::string> UnsetSceneReferences(const Scene& scene);
