// Where the game's files (sounds) are found: beside the executable, else in the source tree.
#pragma once

#include <string>

// The full path of `relative` (for example "sounds/swoosh.wav"): first under an "assets" folder
// next to the running executable, then under the source tree's assets/ named at build time.
std::string AssetPath(const std::string& relative);
