/*
 * Turns a generated Picture into an SDL surface and writes it as a PNG. SavePicturePng goes
 * through PictureSurface, so both accept the same pictures: positive sizes with exactly width *
 * height pixels.
 */
#include "backends/sdl/SdlPictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

SDL_Surface* PictureSurface(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return nullptr;
    // 0xAABBGGRR words are ABGR8888 in SDL's terms on a little-endian machine, RGBA bytes in memory.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return nullptr;
    // Bytes of real pixels in a row, 4 per pixel. Copying goes row by row because the surface's
    // pitch may include padding, while the picture's rows are packed tightly.
    const auto row = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch),
                    picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width), row);
    return surface;
}

bool SavePicturePng(const Picture& picture, const std::string& path, std::string* error) {
    SDL_Surface* surface = PictureSurface(picture);
    if (!surface) {
        if (error) *error = "could not write " + path + ": the picture " + picture.name + " has no pixels";
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok && error) *error = "could not write " + path + ": " + IMG_GetError();
    // Saving does not take over the surface, so it is freed here whether or not the write
    // succeeded.
    SDL_FreeSurface(surface);
    return ok;
}
