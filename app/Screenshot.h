// The headless screenshot: the last frame drawn by SDL's software renderer and written as a PNG.
#pragma once

#include <string>

class Engine;
class Screen;

// Draws the scene as it stands into an offscreen picture and writes it to `path`: the game's screen
// letterboxed in a picture of outputWidth × outputHeight (the screen's own size when 0). Returns 0
// when written, 2 when no usable font exists (the message names the package to install), 1 for any
// other failure; `error` says why.
// `under`: a played-back game drawn first, with only the overlays of `engine` from `fromLayer` up
// over it (what the window shows while a game is watched).
int WriteScreenshot(const Engine& engine, const Screen& screen, const std::string& path, std::string* error,
                    int outputWidth = 0, int outputHeight = 0, const Engine* under = nullptr, int fromLayer = 0);
