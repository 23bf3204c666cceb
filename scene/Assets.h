// Where the game's files (sounds) are found: an installed game's data folder, or the source tree's
// assets/ when it runs from a build folder.
#pragma once

#include <string>

// The full path of `relative` (for example "sounds/swoosh.ogg"), looked for relative to the running
// executable: first in ../share/grainline beside it (an installed game: /usr/bin/grainline reads
// /usr/share/grainline), then in the "assets" folder beside it (a build folder links its assets to
// the source tree's). When neither holds the file, the installed place, so that the warning about
// the missing file names where it belongs. The browser build finds its files in the module's own
// file system, where the page packed them.
std::string AssetPath(const std::string& relative);
