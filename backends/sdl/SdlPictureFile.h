// The game's generated pictures as SDL surfaces and PNG files: the window's icon, and the
// launcher's icons that the build draws (app/MakeIcons.cpp).
// Dependencies: SDL2, SDL2_image for PNG.
#pragma once

#include <string>

#include "engine/SceneObject.h"

struct SDL_Surface;

// A surface of the picture's own size holding a copy of its pixels; nullptr if SDL cannot make one.
// The caller frees it with SDL_FreeSurface.
SDL_Surface* PictureSurface(const Picture& picture);
// Writes the picture as a PNG with its alpha; false with a message naming the path when it cannot.
bool SavePicturePng(const Picture& picture, const std::string& path, std::string* error);
