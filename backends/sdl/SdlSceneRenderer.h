// Draws the engine's scene with an SDL_Renderer: the window's renderer or a software one on a surface.
//
// What it is for: every frame of the window, the headless screenshot and the render benchmark all
// draw through this one class, so what a test sees is what a player sees. World sprites go through
// the main camera (a camera shake moves them); everything under a UiCanvas is laid out in layout
// units. Sprites that share a picture and a draw order go to the renderer in one geometry call, so
// a board of thousands of grains costs a handful of calls: plain grains go as one rectangle fill
// per colour; pictures are one copy each (there are few). Text is rasterised by SDL2_ttf at the
// output's real pixel size, so it stays sharp at any window size or pixel density.
// Limitations: no rotation; sprites of one draw order may reorder by picture (they are batched);
// a text label's scale animation stretches its cached picture instead of re-rasterising it.
// Dependencies: SDL2, SDL2_ttf (through FontSet), the engine's scene types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"

struct SDL_Renderer;
struct SDL_Texture;
class Engine;
class FontSet;
typedef struct _TTF_Font TTF_Font;

// Where the game's screen lands in the output: output pixel = origin + game pixel × scale.
struct ViewTransform {
    float originX = 0.0f;
    float originY = 0.0f;
    float scale = 1.0f;
};

// The largest centred fit of a game screen into an output of another shape (letterboxed).
ViewTransform FitScreen(int gameWidth, int gameHeight, int outputWidth, int outputHeight);

class SceneRenderer {
public:
    enum class Batching { Batched, OneCallPerSprite };

    SceneRenderer(SDL_Renderer* renderer, FontSet& fonts);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws one frame of the scene for a game screen of gameWidth × gameHeight pixels. Does not present.
    void Draw(const Engine& engine, int gameWidth, int gameHeight, ViewTransform view);
    // For a software renderer drawing into a memory surface (32-bit ARGB): plain rectangles are then
    // written straight into its pixels, far faster than the renderer's own rectangle fill.
    void SetDirectSurface(struct SDL_Surface* surface) { direct_ = surface; }
    // The per-sprite mode exists only as the benchmark's comparison.
    void SetBatching(Batching batching) { batching_ = batching; }

    // What the last frame cost: renderer calls for world sprites, and sprites drawn.
    int LastSpriteCalls() const { return spriteCalls_; }
    int LastSpriteCount() const { return spriteCount_; }

private:
    struct WorldItem;
    struct UiItem;
    struct PictureTexture {
        std::weak_ptr<const Picture> picture;
        SDL_Texture* texture = nullptr;
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
    };

    void Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha, const UiCanvas* canvas);
    void DrawWorld(const Camera& camera, int gameWidth, int gameHeight, ViewTransform view);
    void DrawUi(int gameWidth, int gameHeight, ViewTransform view);
    void DrawRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color);
    void DrawText(const TextLabel& label, float x, float y, float scale, float alpha, float pixelsPerUnit);
    void FillRun(std::size_t begin, std::size_t end, Vector3 eye, float ppu, float cx, float cy);
    void FillDirect(const struct SDL_FRect* rects, int count, std::uint32_t rgba);
    SDL_Texture* TextureOf(const PictureRef& picture);
    SDL_Texture* DiscOf(int radius);
    void Sweep();

    SDL_Renderer* renderer_;
    FontSet& fonts_;
    struct SDL_Surface* direct_ = nullptr;
    Batching batching_ = Batching::Batched;
    long long frame_ = 0;
    int spriteCalls_ = 0;
    int spriteCount_ = 0;
    int sequence_ = 0;

    std::vector<WorldItem> world_;
    std::vector<WorldItem> sorted_;
    std::vector<int> orders_;
    std::vector<UiItem> ui_;
    std::unordered_map<std::uint32_t, std::vector<struct SDL_FRect>> buckets_;  // fill colour to its rectangles
    std::map<const Picture*, PictureTexture> pictures_;
    std::map<int, SDL_Texture*> discs_;
    std::map<std::tuple<std::string, int, bool, int>, TextTexture> texts_;  // text, pixel size, bold, align
};
