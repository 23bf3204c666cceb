// The headless screenshot: the last frame drawn by SDL's software renderer and written as a PNG.
#pragma once

#include <string>

class Engine;
class Screen;

// Draws the scene as it stands into an offscreen picture of the screen's size and writes it to
// `path`. Returns 0 when written, 2 when no usable font exists (the message names the package to
// install), 1 for any other failure; `error` says why.
int WriteScreenshot(const Engine& engine, const Screen& screen, const std::string& path, std::string* error);
