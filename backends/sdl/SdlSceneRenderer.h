// Draws the engine's scene with an SDL_Renderer: the window's renderer or a software one on a surface.
//
// What it is for: every frame of the window, the headless screenshot and the render benchmark all
// draw through this one class, so what a test sees is what a player sees. World sprites go through
// the main camera (a camera shake moves them); everything under a UiCanvas is laid out in layout
// units. Sprites that share a picture and a draw order go to the renderer in one geometry call, so
// a board of thousands of grains costs a handful of calls: plain grains go as one rectangle fill
// per colour; pictures are one copy each (there are few). Text is rasterised by SDL2_ttf at the
// output's real pixel size, so it stays sharp at any window size or pixel density.
// Into a memory surface (the offscreen picture, or the window's own pixels when it has no GPU) it
// skips the renderer altogether and paints the pixels itself: the background in one fill, grains as runs of one colour, pictures resampled once
// per drawn size and kept, text and rounded corners as cached coverage masks tinted as they are
// blended. SDL's software blitter would modulate and blend every such pixel through its slowest
// generic path. A frame whose draw list shows what the surface already holds is not painted again;
// one that differs from it only in some grains is painted only around them; any other frame is
// painted whole (only rasterised shapes are kept between frames).
// Limitations: no rotation; sprites of one draw order may reorder by picture (they are batched);
// a text label's scale animation stretches its cached picture instead of re-rasterising it.
// Dependencies: SDL2, SDL2_ttf (through FontSet), the engine's scene types.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/SceneObject.h"

struct SDL_Renderer;
struct SDL_Color;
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

    // Draws one frame of the scene for a game screen of gameWidth × gameHeight pixels: builds the
    // engine's draw list and replays it. Does not present.
    void Draw(const Engine& engine, int gameWidth, int gameHeight, ViewTransform view);
    // Replays a draw list built by the engine (engine/DrawList.h).
    void Draw(const DrawList& list, int gameWidth, int gameHeight, ViewTransform view);
    // For a software renderer drawing into a memory surface (32-bit ARGB): the frame is then painted
    // straight into its pixels (see above); null draws through the renderer again.
    void SetDirectSurface(struct SDL_Surface* surface);
    // Whether a surface's pixels can be painted straight: 32 bits of 0x??RRGGBB, no lock needed.
    static bool CanPaintDirectly(const struct SDL_Surface* surface);
    // The per-sprite mode exists only as the benchmark's comparison.
    void SetBatching(Batching batching) { batching_ = batching; }
    // Off, every opaque grain is painted even where a later one covers it (for the tests' comparison).
    void SetSkipCovered(bool skip) {
        skipCovered_ = skip;
        painted_ = false;
    }

    // What the last frame cost: renderer calls for world sprites, and sprites drawn (in a frame painted
    // only in part, those that reach the part).
    int LastSpriteCalls() const { return spriteCalls_; }
    int LastSpriteCount() const { return spriteCount_; }

    struct PixelRect {
        int x0, y0, x1, y1;  // half-open, output pixels
        bool operator==(const PixelRect&) const = default;
    };
    // The part of the memory surface the last painted frame painted (all of it, or the box of sand
    // that changed); a frame not painted again leaves it as it was.
    PixelRect LastPainted() const { return frameClip_; }
    // How many frames have been painted (a frame not painted again is not counted).
    long long PaintedFrames() const { return frame_; }
    // How many times the grains' runs were worked out from a draw list (a frame of the world the
    // last one showed, laid out the same, keeps them).
    long long RunsWorkedOut() const { return runsWorkedOut_; }
    // The memory surface no longer holds what was painted (something else drew on it): the next
    // frame is painted whole.
    void Invalidate() { painted_ = false; }

private:
    using WorldItem = DrawList::Sprite;
    using UiItem = DrawList::UiEntry;
    struct PictureTexture {
        std::weak_ptr<const Picture> picture;
        SDL_Texture* texture = nullptr;
    };
    // Per row of a cached picture or mask, the stretches worth painting: transparent pixels are
    // skipped without a look, solid ones copied or filled, the rest blended.
    struct Spans {
        struct Span {
            std::uint16_t x0, x1;
            bool solid;
        };
        std::vector<Span> spans;
        std::vector<std::uint32_t> rowFirst;  // row y's spans are [rowFirst[y], rowFirst[y + 1])
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        std::vector<std::uint8_t> mask;  // coverage, width × height, when painting a surface directly
        Spans spans;
        int width = 0;
        int height = 0;
        long long lastUsed = 0;
    };
    // A picture resampled to one drawn size, premultiplied 0xAARRGGBB, for direct painting.
    struct ScaledPicture {
        std::weak_ptr<const Picture> picture;
        std::vector<std::uint32_t> pixels;
        Spans spans;
        long long lastUsed = 0;
        // The pixels with the last colour and alpha they were drawn with (plates keep their tint).
        std::vector<std::uint32_t> tinted;
        std::uint32_t tint = 0xFFFFFFFFu;
    };
    struct Run {
        int x0, y0, x1, y1;  // half-open, output pixels
        std::uint32_t rgba;
    };
    // Opaque runs runs_[first, last) of one band of rows, each ending where the next begins.
    struct Segment {
        int x0, y0, x1, y1;
        std::size_t first, last;
    };
    struct Layer {
        std::size_t segFirst, segLast, looseFirst, looseLast;
        std::size_t spritesEnd;  // where its run of plain sprites in the draw list ends
    };
    // World units to output pixels for this frame.
    struct Projection {
        Vector3 eye;
        float ppu = 1.0f;
        float cx = 0.0f;
        float cy = 0.0f;
    };

    void DrawCells(const Projection& proj);
    void BuildRuns(const Projection& proj);
    PixelRect SandChange(const DrawList::Cells& board, const Projection& proj) const;
    void PaintLayer(const Layer& layer);
    // Cuts each segment into the pieces of it that show (pieces_), once for the runs worked out.
    void FindShownPieces();
    // Drops the runs and everything worked out from them: the next frame works them out again.
    void ForgetRuns();
    void PaintBackground(int x0, int y0, int x1, int y1, std::uint32_t argb);
    void DrawWorld(const Projection& proj);
    void DrawUi(int gameWidth, int gameHeight, ViewTransform view);
    void DrawRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color);
    void DrawText(const TextLabel& label, float x, float y, float scale, float alpha, float pixelsPerUnit);
    void FillRun(std::size_t begin, std::size_t end, Vector3 eye, float ppu, float cx, float cy);
    SDL_Texture* TextureOf(const PictureRef& picture);
    SDL_Texture* DiscOf(int diameter);
    void Sweep();

    // Direct painting into direct_, inside clip_.
    void PaintRect(int x0, int y0, int x1, int y1, std::uint32_t rgba);
    void PaintMask(int x, int y, int w, int h, const std::uint8_t* mask, int maskW, int maskH, SDL_Color color,
                   const Spans* spans = nullptr);
    void PaintPicture(const PictureRef& picture, int x, int y, int w, int h, SDL_Color mod);
    void PaintRoundedRect(float x0, float y0, float x1, float y1, float radius, SDL_Color color);
    ScaledPicture* ScaledOf(const PictureRef& picture, int w, int h);
    const std::vector<std::uint8_t>& DiscMaskOf(int diameter);
    const Spans& DiscSpansOf(int diameter);

    SDL_Renderer* renderer_;
    FontSet& fonts_;
    struct SDL_Surface* direct_ = nullptr;
    Batching batching_ = Batching::Batched;
    bool skipCovered_ = true;
    long long frame_ = 0;
    int spriteCalls_ = 0;
    int spriteCount_ = 0;
    int sequence_ = 0;

    const DrawList* list_ = nullptr;  // this frame's
    static const std::vector<WorldItem> kNoSprites;
    const std::vector<WorldItem>* world_ = &kNoSprites;
    // The sand as one streaming texture in the window (the offscreen painter paints its runs).
    SDL_Texture* cells_ = nullptr;
    int cellsWidth_ = 0, cellsHeight_ = 0;
    std::uint64_t cellsVersion_ = 0;
    bool cellsDrawn_ = false;  // while filling the run the texture stood for
    // What the memory surface holds: the list's signature and the layout it was painted with.
    bool painted_ = false;
    std::uint64_t paintedSignature_ = 0;
    std::uint64_t paintedRest_ = 0;          // its signature of all but the sand's pixels
    std::uint64_t paintedCellsVersion_ = 0;  // and the version of the sand's picture
    int paintedWidth_ = 0, paintedHeight_ = 0;
    ViewTransform paintedView_;
    Batching paintedBatching_ = Batching::Batched;
    std::unordered_map<std::uint32_t, std::vector<struct SDL_FRect>> buckets_;  // fill colour to its rectangles
    std::map<const Picture*, PictureTexture> pictures_;
    std::map<int, SDL_Texture*> discs_;
    // Orders text keys by their fields, so that a key holding a string_view finds one holding a
    // string without a copy (spelled out: clang's library cannot compare mixed tuples).
    struct TextKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::make_tuple(std::string_view(std::get<0>(a)), std::get<1>(a), std::get<2>(a), std::get<3>(a)) <
                   std::make_tuple(std::string_view(std::get<0>(b)), std::get<1>(b), std::get<2>(b), std::get<3>(b));
        }
    };
    std::map<std::tuple<std::string, int, bool, int>, TextTexture, TextKeyLess> texts_;  // text, pixel size, bold, align

    PixelRect frameClip_{0, 0, 0, 0};  // what this frame paints of the memory surface
    PixelRect clip_{0, 0, 0, 0};
    std::map<std::tuple<const Picture*, int, int>, ScaledPicture> scaled_;  // picture, drawn width, height
    std::map<int, std::vector<std::uint8_t>> discMasks_;
    std::map<int, Spans> discSpans_;
    std::vector<int> columns_;  // source column of each painted column, reused between calls
    std::vector<Run> runs_;       // this frame's opaque plain rectangles, in row order per layer
    std::vector<Run> loose_;      // and the translucent ones, blended one by one
    std::vector<Segment> segments_;
    std::vector<Layer> layers_;   // one per run of plain rectangles in the draw list
    std::vector<Run> scratch_;
    std::vector<int> counts_;
    std::vector<std::vector<std::pair<int, int>>> rowSpans_;       // opaque runs crossing each output row
    // The runs and segments above, the background's row spans, and what they were worked out for:
    // a frame of the same world (DrawList::WorldVersion), projected and clipped the same, keeps
    // them (a window uncovered, a screen's labels counting up over a still board).
    struct RunsKey {
        std::uint64_t world = 0;
        float eyeX = 0.0f, eyeY = 0.0f, ppu = 0.0f, cx = 0.0f, cy = 0.0f;
        PixelRect clip{0, 0, 0, 0};
        int width = 0, height = 0;
        bool operator==(const RunsKey&) const = default;
    };
    RunsKey runsKey_;
    bool runsKept_ = false;        // runs_ and the rest hold what runsKey_ says
    int runsSprites_ = 0;          // the sprites BuildRuns counted for them
    long long runsWorkedOut_ = 0;
    PixelRect rowSpansFor_{0, 0, 0, 0};  // the background box rowSpans_ were found for, with the runs
    bool rowSpansKept_ = false;
    // Each kept segment's row, the part of it on the surface, at segmentRowAt_[segment] in
    // segmentRows_ (kNoRow: not made yet).
    static constexpr std::size_t kNoRow = ~std::size_t{0};
    std::vector<std::uint32_t> segmentRows_;
    std::vector<std::size_t> segmentRowAt_;
    // What of each segment shows: the rectangles no opaque segment of a later layer covers,
    // pieces_[pieceFirst_[k], pieceFirst_[k + 1]) for segment k (FindShownPieces).
    std::vector<PixelRect> pieces_;
    std::vector<std::size_t> pieceFirst_;
};
