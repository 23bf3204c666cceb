/*
 * Renders an engine's scene into a memory surface whose pixels can be read back or saved as PNG.
 * Create builds fonts, surface, software renderer and scene renderer in that order, each later
 * step relying on earlier ones, and returns null if one fails. Every draw call ends with a flush,
 * so PixelAt and SavePng, which read the surface directly, see the finished picture.
 */
#include "backends/sdl/SdlOffscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include "backends/sdl/SdlFonts.h"
#include "engine/Engine.h"

std::unique_ptr<OffscreenView> OffscreenView::Create(int width, int height, std::string* error, Failure* failure) {
    const auto fail = [&](Failure f, const std::string& why) -> std::unique_ptr<OffscreenView> {
        if (failure) *failure = f;
        if (error) *error = why;
        return nullptr;
    };
    if (failure) *failure = Failure::None;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return fail(Failure::Other, "the picture size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable");
    // Owned from the start, so a failure further down destroys the half-built view; the destructor
    // therefore has to accept null members.
    std::unique_ptr<OffscreenView> v(new OffscreenView());
    v->width_ = width;
    v->height_ = height;
    std::string fontError;
    v->fonts_ = FontSet::Open(&fontError);
    if (!v->fonts_) return fail(Failure::NoFont, fontError);
    v->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!v->surface_) return fail(Failure::Other, std::string("no memory for the picture: ") + SDL_GetError());
    v->renderer_ = SDL_CreateSoftwareRenderer(v->surface_);
    if (!v->renderer_) return fail(Failure::Other, std::string("the software renderer did not start: ") + SDL_GetError());
    v->scene_ = std::make_unique<SceneRenderer>(v->renderer_, *v->fonts_);
    v->scene_->SetDirectSurface(v->surface_);
    return v;
}

OffscreenView::~OffscreenView() {
    scene_.reset();  // its textures belong to the renderer
    // The renderer draws into the surface, so it goes first and the surface after it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenView::Draw(const Engine& engine) {
    scene_->Draw(engine, width_, height_, ViewTransform{});
    // SDL may queue render commands; flushing carries them out on the surface before anyone reads
    // its pixels.
    SDL_RenderFlush(renderer_);
}

void OffscreenView::Draw(const Engine& engine, int gameWidth, int gameHeight) {
    if (gameWidth == width_ && gameHeight == height_) return Draw(engine);
    scene_->Draw(engine, gameWidth, gameHeight, FitScreen(gameWidth, gameHeight, width_, height_));
    SDL_RenderFlush(renderer_);
}

void OffscreenView::DrawOver(const Engine& under, const Engine& engine, int fromLayer, int gameWidth, int gameHeight) {
    // Equal sizes use the identity view; otherwise the game screen is fitted into the surface.
    const ViewTransform view = gameWidth == width_ && gameHeight == height_ ? ViewTransform{} : FitScreen(gameWidth, gameHeight, width_, height_);
    over_.BuildOver(under.BuildDrawList(), engine, fromLayer);
    scene_->Draw(over_, gameWidth, gameHeight, view);
    SDL_RenderFlush(renderer_);
}

std::uint32_t OffscreenView::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Rows are found through pitch, which counts bytes and may be larger than width * 4.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    // Drops the alpha byte: 0xFF336699 comes back as 0x336699.
    return argb & 0xFFFFFFu;
}

bool OffscreenView::SavePng(const std::string& path, std::string* error) const {
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        if (error) *error = "could not write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}
