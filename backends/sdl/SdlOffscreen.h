// An offscreen picture of the scene: SDL's software renderer drawing into a memory surface.
//
// What it is for: the headless `--screenshot`, the screenshot tests and the render benchmark, on
// machines with no display at all. Limitations: software rasterising only; one size per instance.
// Dependencies: SDL2 (no video subsystem needed), SDL2_image for PNG, SDL2_ttf and fontconfig.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/sdl/SdlSceneRenderer.h"

struct SDL_Surface;

class OffscreenView {
public:
    // Why a picture could not be made; the font case has its own message and exit code.
    enum class Failure { None, NoFont, Other };

    static std::unique_ptr<OffscreenView> Create(int width, int height, std::string* error, Failure* failure = nullptr);
    ~OffscreenView();
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    // Draws the scene as it stands, filling the whole surface.
    void Draw(const Engine& engine);
    // Draws a game screen of gameWidth × gameHeight, letterboxed in the surface.
    void Draw(const Engine& engine, int gameWidth, int gameHeight);
    // Draws `under` (a played-back scene) and over it the overlays of `engine` from `fromLayer` up.
    void DrawOver(const Engine& under, const Engine& engine, int fromLayer, int gameWidth, int gameHeight);
    // 0xRRGGBB of a pixel (x right, y down); 0 outside the surface.
    std::uint32_t PixelAt(int x, int y) const;
    bool SavePng(const std::string& path, std::string* error) const;
    SceneRenderer& Renderer() { return *scene_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    OffscreenView() = default;
    int width_ = 0;
    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    struct SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<class FontSet> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    DrawList over_;  // a played-back scene with the overlays over it
};
