#include "backends/sdl/SdlSceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <utility>

#include "backends/sdl/SdlFonts.h"
#include "engine/Engine.h"

namespace {

// Text pictures not drawn for this many frames are dropped (count-ups make a new text every frame).
constexpr long long kTextKeepFrames = 90;

SDL_Color ToSdl(Color c, float alpha) {
    // Rounds half up as lround would for these non-negative values, without a library call per grain.
    const auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

// The spans of a w × h grid whose pixel alphas alphaAt(x, y) gives (see Spans).
template <typename Spans, typename AlphaAt>
void BuildSpans(Spans& out, int w, int h, AlphaAt alphaAt) {
    out.spans.clear();
    out.rowFirst.assign(static_cast<std::size_t>(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        out.rowFirst[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(out.spans.size());
        int x = 0;
        while (x < w) {
            const unsigned a = alphaAt(x, y);
            if (a == 0) {
                ++x;
                continue;
            }
            const bool solid = a == 255;
            int e = x + 1;
            while (e < w && alphaAt(e, y) != 0 && (alphaAt(e, y) == 255) == solid) ++e;
            out.spans.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(e), solid});
            x = e;
        }
    }
    out.rowFirst[static_cast<std::size_t>(h)] = static_cast<std::uint32_t>(out.spans.size());
}

// Fills n pixels with one value. wchar_t is 32 bits here, and the C library's wide fill picks the
// widest stores the processor has at run time, which the portable loop cannot.
inline void FillPixels(std::uint32_t* p, std::ptrdiff_t n, std::uint32_t v) {
    if (n < 64) {  // a grain or two: not worth the call
        for (std::ptrdiff_t i = 0; i < n; ++i) p[i] = v;
        return;
    }
    if constexpr (sizeof(wchar_t) == sizeof(std::uint32_t)) {
        wchar_t w;
        std::memcpy(&w, &v, sizeof w);
        std::wmemset(reinterpret_cast<wchar_t*>(p), w, static_cast<std::size_t>(n));
    } else {
        std::fill(p, p + n, v);
    }
}

// Nearest whole pixel, halves up; one formula for every edge so neighbours meet without seams.
inline int RoundPx(float v) { return static_cast<int>(v + 1048576.5f) - 1048576; }

// x / 255 rounded, exact for every product of two bytes.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Straight 0xAABBGGRR to premultiplied 0xAARRGGBB, as four floats (for resampling).
struct Premul {
    float r, g, b, a;
};
inline Premul PremulOf(std::uint32_t abgr) {
    const float a = static_cast<float>(abgr >> 24);
    const float k = a / 255.0f;
    return {static_cast<float>(abgr & 0xFF) * k, static_cast<float>((abgr >> 8) & 0xFF) * k,
            static_cast<float>((abgr >> 16) & 0xFF) * k, a};
}

}  // namespace

struct SceneRenderer::WorldItem {
    int drawOrder;
    const PictureRef* picture;  // the sprite's own field (it outlives the frame); null for a plain rectangle
    int sequence;
    float x0, y0, x1, y1;  // world units
    SDL_Color color;
};

struct SceneRenderer::UiItem {
    int canvasOrder;
    int drawOrder;
    int sequence;
    const UiImage* image;     // one of these two
    const TextLabel* label;
    Vector2 position;         // layout units from the canvas centre, y up
    Vector2 scale;
    float alpha;
    Vector2 referenceSize;
};

ViewTransform FitScreen(int gameWidth, int gameHeight, int outputWidth, int outputHeight) {
    ViewTransform v;
    if (gameWidth <= 0 || gameHeight <= 0) return v;
    v.scale = std::min(static_cast<float>(outputWidth) / static_cast<float>(gameWidth),
                       static_cast<float>(outputHeight) / static_cast<float>(gameHeight));
    v.originX = std::floor((static_cast<float>(outputWidth) - static_cast<float>(gameWidth) * v.scale) * 0.5f);
    v.originY = std::floor((static_cast<float>(outputHeight) - static_cast<float>(gameHeight) * v.scale) * 0.5f);
    return v;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, p] : pictures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& [key, t] : discs_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void SceneRenderer::SetDirectSurface(SDL_Surface* surface) {
    direct_ = surface;
    // Cached text is kept in the form the chosen way of drawing uses.
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
}

void SceneRenderer::Draw(const Engine& engine, int gameWidth, int gameHeight, ViewTransform view) {
    ++frame_;
    world_.clear();
    ui_.clear();
    sequence_ = 0;
    spriteCalls_ = 0;
    spriteCount_ = 0;

    const Camera* camera = engine.MainCamera();
    const Color background = camera ? camera->background : Color{0.1f, 0.1f, 0.12f, 1.0f};
    // The letterbox is a deeper shade of the board's paper, so a wide window still looks composed.
    const Color frame{background.r * 0.82f, background.g * 0.80f, background.b * 0.78f, 1.0f};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const bool covered = view.originX <= 0.0f && view.originY <= 0.0f &&
                         static_cast<float>(gameWidth) * view.scale >= static_cast<float>(outW) &&
                         static_cast<float>(gameHeight) * view.scale >= static_cast<float>(outH);
    const SDL_Color fc = ToSdl(frame, 1.0f);
    const SDL_Color bc = ToSdl(background, 1.0f);
    const SDL_FRect screenRect{view.originX, view.originY, static_cast<float>(gameWidth) * view.scale,
                               static_cast<float>(gameHeight) * view.scale};

    for (const auto& root : engine.Roots())
        if (root->ActiveSelf() && !root->IsDestroyed()) Collect(*root, {}, {1.0f, 1.0f}, 1.0f, nullptr);
    Projection proj;
    if (camera) {
        SortWorld();
        proj.eye = camera->Object().WorldPosition();
        proj.ppu = static_cast<float>(gameHeight) / (2.0f * camera->orthographicSize) * view.scale;
        proj.cx = view.originX + 0.5f * static_cast<float>(gameWidth) * view.scale;
        proj.cy = view.originY + 0.5f * static_cast<float>(gameHeight) * view.scale;
    }
    runs_.clear();
    loose_.clear();
    segments_.clear();
    layers_.clear();

    if (direct_) {
        clip_ = {0, 0, direct_->w, direct_->h};
        SDL_RenderFlush(renderer_);
        if (camera && batching_ == Batching::Batched) BuildRuns(proj);
        const int sx0 = static_cast<int>(screenRect.x), sy0 = static_cast<int>(screenRect.y);
        const int sx1 = static_cast<int>(screenRect.x + screenRect.w), sy1 = static_cast<int>(screenRect.y + screenRect.h);
        if (!covered) {  // the letterbox, around the screen
            const Uint32 f = (Uint32{fc.r} << 24) | (Uint32{fc.g} << 16) | (Uint32{fc.b} << 8) | 255u;
            PaintRect(0, 0, direct_->w, sy0, f);
            PaintRect(0, sy1, direct_->w, direct_->h, f);
            PaintRect(0, sy0, sx0, sy1, f);
            PaintRect(sx1, sy0, direct_->w, sy1, f);
        }
        PaintBackground(sx0, sy0, sx1, sy1, 0xFF000000u | (Uint32{bc.r} << 16) | (Uint32{bc.g} << 8) | bc.b);
    } else {
        if (!covered) {
            SDL_SetRenderDrawColor(renderer_, fc.r, fc.g, fc.b, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_SetRenderDrawColor(renderer_, bc.r, bc.g, bc.b, 255);
        SDL_RenderFillRectF(renderer_, &screenRect);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    if (camera) DrawWorld(proj);
    DrawUi(gameWidth, gameHeight, view);
    if (frame_ % 60 == 0) Sweep();
}

void SceneRenderer::Collect(const SceneObject& object, Vector3 position, Vector2 scale, float alpha, const UiCanvas* canvas) {
    position = position + object.LocalPosition();
    const Vector2 ls = object.LocalScale();
    scale = {scale.x * ls.x, scale.y * ls.y};
    alpha *= object.Alpha();

    static const void* const kSprite = TypeKeyOf<SpriteView>();
    static const void* const kImage = TypeKeyOf<UiImage>();
    static const void* const kLabel = TypeKeyOf<TextLabel>();
    static const void* const kCanvas = TypeKeyOf<UiCanvas>();

    // Each component's type is asked once (a virtual call; there are thousands of grains).
    const auto& components = object.Components();
    constexpr std::size_t kKept = 8;
    const void* keys[kKept];
    for (std::size_t i = 0; i < components.size(); ++i) {
        const void* key = components[i]->TypeKey();
        if (i < kKept) keys[i] = key;
        if (key == kCanvas) {
            canvas = static_cast<const UiCanvas*>(components[i].get());
            position = {};  // layout positions count from the canvas's own centre
        }
    }
    if (alpha <= 0.0f) return;  // faded out, children included
    for (std::size_t i = 0; i < components.size(); ++i) {
        const auto& c = components[i];
        const void* key = i < kKept ? keys[i] : c->TypeKey();
        if (key == kSprite && !canvas) {
            const auto& v = *static_cast<const SpriteView*>(c.get());
            if (!v.shown || (!v.picture && !v.solidWhenEmpty)) continue;
            const float hw = 0.5f * v.size.x * scale.x;
            const float hh = 0.5f * v.size.y * scale.y;
            world_.push_back({v.drawOrder, v.picture ? &v.picture : nullptr, sequence_++, position.x - hw,
                              position.y - hh, position.x + hw, position.y + hh, ToSdl(v.color, alpha)});
        } else if (key == kImage && canvas) {
            const auto& img = *static_cast<const UiImage*>(c.get());
            if (!img.shown) continue;
            ui_.push_back({canvas->sortOrder, img.drawOrder, sequence_++, &img, nullptr, position.xy(), scale, alpha,
                           canvas->referenceSize});
        } else if (key == kLabel && canvas) {
            const auto& label = *static_cast<const TextLabel*>(c.get());
            if (!label.shown || label.text.empty()) continue;
            ui_.push_back({canvas->sortOrder, label.drawOrder, sequence_++, nullptr, &label, position.xy(), scale, alpha,
                           canvas->referenceSize});
        }
    }
    // A board's thousands of grains are scattered over the heap: asking for the next few objects
    // early hides most of the wait for them.
    const auto& children = object.Children();
    constexpr std::size_t kAhead = 4;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) __builtin_prefetch(children[i + kAhead].get());
        const SceneObject& child = *children[i];
        if (child.ActiveSelf() && !child.IsDestroyed()) Collect(child, position, scale, alpha, canvas);
    }
}

void SceneRenderer::SortWorld() {
    // Draw order first, then scene order. A scene has a handful of draw orders, so one pass per
    // order beats sorting thousands of grains.
    if (!std::is_sorted(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) { return a.drawOrder < b.drawOrder; })) {
        orders_.clear();
        for (const WorldItem& it : world_)
            if (std::find(orders_.begin(), orders_.end(), it.drawOrder) == orders_.end()) orders_.push_back(it.drawOrder);
        std::sort(orders_.begin(), orders_.end());
        sorted_.clear();
        for (int order : orders_)
            for (const WorldItem& it : world_)
                if (it.drawOrder == order) sorted_.push_back(it);
        world_.swap(sorted_);
    }
}

void SceneRenderer::BuildRuns(const Projection& proj) {
    // The plain rectangles of each layer (the grains) as whole-pixel runs: they sit on the cell grid
    // and do not overlap, so a row of one shade becomes one wider run, and the opaque runs of one
    // band of rows that touch end to end become a segment, painted as one row and copied down.
    const int h = direct_->h;
    std::size_t i = 0;
    while (i < world_.size()) {
        if (world_[i].picture) {
            ++i;
            continue;
        }
        const int drawOrder = world_[i].drawOrder;
        scratch_.clear();
        const std::size_t looseFirst = loose_.size();
        for (; i < world_.size() && !world_[i].picture && world_[i].drawOrder == drawOrder; ++i) {
            const WorldItem& it = world_[i];
            if (it.color.a == 0) continue;
            const int x0 = RoundPx(proj.cx + (it.x0 - proj.eye.x) * proj.ppu);
            const int x1 = RoundPx(proj.cx + (it.x1 - proj.eye.x) * proj.ppu);
            const int y0 = RoundPx(proj.cy - (it.y1 - proj.eye.y) * proj.ppu);
            const int y1 = RoundPx(proj.cy - (it.y0 - proj.eye.y) * proj.ppu);
            if (x1 <= x0 || y1 <= y0) continue;
            ++spriteCount_;
            if (y1 <= 0 || y0 >= h || x1 <= 0 || x0 >= direct_->w) continue;  // off the picture
            const Uint32 key = (Uint32{it.color.r} << 24) | (Uint32{it.color.g} << 16) | (Uint32{it.color.b} << 8) | it.color.a;
            std::vector<Run>& into = (key & 0xFF) == 0xFF ? scratch_ : loose_;
            if (into.size() > (&into == &loose_ ? looseFirst : 0)) {
                Run& last = into.back();
                if (key == last.rgba && y0 == last.y0 && y1 == last.y1 && x0 == last.x1) {
                    last.x1 = x1;
                    continue;
                }
            }
            into.push_back({x0, y0, x1, y1, key});
        }
        // Opaque runs in row order: counted by their (clamped) top row, then by x within each row.
        counts_.assign(static_cast<std::size_t>(h) + 1, 0);
        const auto rowOf = [h](const Run& r) { return static_cast<std::size_t>(std::clamp(r.y0, 0, h - 1)); };
        for (const Run& r : scratch_) ++counts_[rowOf(r) + 1];
        for (std::size_t k = 1; k < counts_.size(); ++k) counts_[k] += counts_[k - 1];
        const std::size_t first = runs_.size();
        runs_.resize(first + scratch_.size());
        for (const Run& r : scratch_) runs_[first + static_cast<std::size_t>(counts_[rowOf(r)]++)] = r;
        const auto byPlace = [](const Run& a, const Run& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; };
        for (std::size_t k = first; k < runs_.size();) {
            std::size_t e = k + 1;
            while (e < runs_.size() && rowOf(runs_[e]) == rowOf(runs_[k])) ++e;
            if (!std::is_sorted(runs_.begin() + static_cast<std::ptrdiff_t>(k), runs_.begin() + static_cast<std::ptrdiff_t>(e), byPlace))
                std::sort(runs_.begin() + static_cast<std::ptrdiff_t>(k), runs_.begin() + static_cast<std::ptrdiff_t>(e), byPlace);
            k = e;
        }
        const std::size_t segFirst = segments_.size();
        for (std::size_t k = first; k < runs_.size(); ++k) {
            const Run& r = runs_[k];
            if (segments_.size() > segFirst) {
                Segment& s = segments_.back();
                if (s.y0 == r.y0 && s.y1 == r.y1 && s.x1 == r.x0) {
                    s.x1 = r.x1;
                    s.last = k + 1;
                    continue;
                }
            }
            segments_.push_back({r.x0, r.y0, r.x1, r.y1, k, k + 1});
        }
        layers_.push_back({segFirst, segments_.size(), looseFirst, loose_.size()});
    }
}

void SceneRenderer::PaintLayer(const Layer& layer) {
    SDL_RenderFlush(renderer_);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    const int w = direct_->w, h = direct_->h;
    const auto rowAt = [&](int y) { return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch); };
    for (std::size_t k = layer.segFirst; k < layer.segLast; ++k) {
        const Segment& s = segments_[k];
        const int y0 = std::max(s.y0, 0), y1 = std::min(s.y1, h);
        const int x0 = std::max(s.x0, 0), x1 = std::min(s.x1, w);
        if (y1 <= y0 || x1 <= x0) continue;
        std::uint32_t* top = rowAt(y0);
        for (std::size_t r = s.first; r < s.last; ++r) {
            const Run& run = runs_[r];
            const int a = std::max(run.x0, 0), b = std::min(run.x1, w);
            if (b > a) FillPixels(top + a, b - a, 0xFF000000u | (run.rgba >> 8));
        }
        const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
        for (int y = y0 + 1; y < y1; ++y) std::memcpy(rowAt(y) + x0, top + x0, bytes);
    }
    for (std::size_t k = layer.looseFirst; k < layer.looseLast; ++k) PaintRect(loose_[k].x0, loose_[k].y0, loose_[k].x1, loose_[k].y1, loose_[k].rgba);
}

void SceneRenderer::PaintBackground(int x0, int y0, int x1, int y1, std::uint32_t argb) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, direct_->w);
    y1 = std::min(y1, direct_->h);
    if (x1 <= x0 || y1 <= y0) return;
    // Pixels an opaque grain will cover anyway are left alone: on a full board that is most of
    // the well, and the fill is what a frame spends most of its time on.
    if (rowSpans_.size() != static_cast<std::size_t>(direct_->h)) rowSpans_.assign(static_cast<std::size_t>(direct_->h), {});
    for (int y = y0; y < y1; ++y) rowSpans_[static_cast<std::size_t>(y)].clear();
    for (const Segment& s : segments_) {
        const int sy0 = std::max(s.y0, y0), sy1 = std::min(s.y1, y1);
        const int sx0 = std::max(s.x0, x0), sx1 = std::min(s.x1, x1);
        if (sx1 <= sx0) continue;
        for (int y = sy0; y < sy1; ++y) rowSpans_[static_cast<std::size_t>(y)].emplace_back(sx0, sx1);
    }
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch);
        auto& spans = rowSpans_[static_cast<std::size_t>(y)];
        if (spans.empty()) {
            FillPixels(row + x0, x1 - x0, argb);
            continue;
        }
        if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
        int x = x0;
        for (const auto& [a, b] : spans) {
            if (a > x) FillPixels(row + x, a - x, argb);
            x = std::max(x, b);
        }
        if (x < x1) FillPixels(row + x, x1 - x, argb);
    }
}

void SceneRenderer::DrawWorld(const Projection& proj) {
    const Vector3 eye = proj.eye;
    const float ppu = proj.ppu, cx = proj.cx, cy = proj.cy;
    std::size_t layer = 0;
    std::size_t i = 0;
    while (i < world_.size()) {
        const WorldItem& it = world_[i];
        if (!it.picture && batching_ == Batching::Batched) {
            // Plain rectangles of one draw order (the grains): one fill call per colour. They sit on
            // the cell grid and do not overlap, so their order within the layer does not show.
            std::size_t end = i;
            while (end < world_.size() && !world_[end].picture && world_[end].drawOrder == it.drawOrder) ++end;
            if (direct_ && layer < layers_.size()) {
                PaintLayer(layers_[layer++]);
                ++spriteCalls_;  // one pass for the whole layer
            } else {
                FillRun(i, end, eye, ppu, cx, cy);
            }
            i = end;
            continue;
        }
        const float x0 = cx + (it.x0 - eye.x) * ppu;
        const float x1 = cx + (it.x1 - eye.x) * ppu;
        const float y0 = cy - (it.y1 - eye.y) * ppu;  // the top edge: world y grows upward
        const float y1 = cy - (it.y0 - eye.y) * ppu;
        ++spriteCount_;
        ++i;
        if (it.picture) {
            // Whole-pixel edges, as the plain fills have, so plates built of both show no seams.
            const float l = static_cast<float>(RoundPx(x0)), t = static_cast<float>(RoundPx(y0));
            const SDL_FRect dst{l, t, static_cast<float>(RoundPx(x1)) - l, static_cast<float>(RoundPx(y1)) - t};
            ++spriteCalls_;
            if (direct_) {
                PaintPicture(*it.picture, static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                             static_cast<int>(dst.h), it.color);
                continue;
            }
            // A picture is one copy: the renderers' fastest path for an upright quad.
            if (SDL_Texture* texture = TextureOf(*it.picture)) {
                SDL_SetTextureColorMod(texture, it.color.r, it.color.g, it.color.b);
                SDL_SetTextureAlphaMod(texture, it.color.a);
                SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
            }
            continue;
        }
        // One geometry call for this sprite alone: the unbatched way, kept as the benchmark's yardstick.
        const SDL_Vertex v[4] = {{{x0, y0}, it.color, {0, 0}}, {{x1, y0}, it.color, {1, 0}}, {{x1, y1}, it.color, {1, 1}},
                                 {{x0, y1}, it.color, {0, 1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
        ++spriteCalls_;
    }
}

void SceneRenderer::FillRun(std::size_t begin, std::size_t end, Vector3 eye, float ppu, float cx, float cy) {
    buckets_.clear();
    for (std::size_t k = begin; k < end; ++k) {
        const WorldItem& it = world_[k];
        if (it.color.a == 0) continue;
        // Edges snapped to whole pixels, each from the same formula, so neighbours meet without seams.
        const float x0 = static_cast<float>(RoundPx(cx + (it.x0 - eye.x) * ppu));
        const float x1 = static_cast<float>(RoundPx(cx + (it.x1 - eye.x) * ppu));
        const float y0 = static_cast<float>(RoundPx(cy - (it.y1 - eye.y) * ppu));
        const float y1 = static_cast<float>(RoundPx(cy - (it.y0 - eye.y) * ppu));
        if (x1 <= x0 || y1 <= y0) continue;
        const Uint32 key = (Uint32{it.color.r} << 24) | (Uint32{it.color.g} << 16) | (Uint32{it.color.b} << 8) | it.color.a;
        auto& rects = buckets_[key];
        ++spriteCount_;
        // Neighbours of one shade in a row become one wider rectangle.
        if (!rects.empty()) {
            SDL_FRect& last = rects.back();
            if (last.y == y0 && last.h == y1 - y0 && last.x + last.w == x0) {
                last.w += x1 - x0;
                continue;
            }
        }
        rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    for (auto& [key, rects] : buckets_) {
        if (rects.empty()) continue;
        const Uint8 a = static_cast<Uint8>(key & 0xFF);
        SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(key >> 24), static_cast<Uint8>(key >> 16), static_cast<Uint8>(key >> 8), a);
        SDL_RenderFillRectsF(renderer_, rects.data(), static_cast<int>(rects.size()));
        ++spriteCalls_;
        rects.clear();
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SceneRenderer::DrawUi(int gameWidth, int gameHeight, ViewTransform view) {
    // Scene order breaks ties, so a plain sort is stable and needs no scratch memory.
    std::sort(ui_.begin(), ui_.end(), [](const UiItem& a, const UiItem& b) {
        if (a.canvasOrder != b.canvasOrder) return a.canvasOrder < b.canvasOrder;
        if (a.drawOrder != b.drawOrder) return a.drawOrder < b.drawOrder;
        return a.sequence < b.sequence;
    });
    const float gw = static_cast<float>(gameWidth);
    const float gh = static_cast<float>(gameHeight);
    for (const UiItem& it : ui_) {
        // Layout units to output pixels: the reference size fits the screen, origin at its centre.
        const float u = std::min(gw / std::max(1.0f, it.referenceSize.x), gh / std::max(1.0f, it.referenceSize.y)) * view.scale;
        const float px = view.originX + 0.5f * gw * view.scale + it.position.x * u;
        const float py = view.originY + 0.5f * gh * view.scale - it.position.y * u;
        if (it.label) {
            DrawText(*it.label, px, py, std::max(it.scale.x, it.scale.y), it.alpha, u);
            continue;
        }
        const UiImage& img = *it.image;
        const float hw = 0.5f * img.size.x * it.scale.x * u;
        const float hh = 0.5f * img.size.y * it.scale.y * u;
        if (hw <= 0.0f || hh <= 0.0f) continue;
        const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) continue;
        const bool clipped = fill < 1.0f;
        const SDL_Rect clip{static_cast<int>(std::floor(px - hw)), static_cast<int>(std::floor(py - hh)),
                            static_cast<int>(std::lround(2.0f * hw * fill)), static_cast<int>(std::ceil(2.0f * hh)) + 1};
        if (direct_) {
            clip_ = {0, 0, direct_->w, direct_->h};
            if (clipped) {
                clip_.x0 = std::max(0, clip.x);
                clip_.y0 = std::max(0, clip.y);
                clip_.x1 = std::min(direct_->w, clip.x + clip.w);
                clip_.y1 = std::min(direct_->h, clip.y + clip.h);
            }
            const SDL_Color c = ToSdl(img.color, it.alpha);
            if (img.picture) {
                // Where the software renderer would land a float rectangle: truncated corner and size.
                PaintPicture(img.picture, static_cast<int>(px - hw), static_cast<int>(py - hh), static_cast<int>(2.0f * hw),
                             static_cast<int>(2.0f * hh), c);
            } else {
                PaintRoundedRect(px - hw, py - hh, px + hw, py + hh, img.cornerRadius * std::min(it.scale.x, it.scale.y) * u, c);
            }
            clip_ = {0, 0, direct_->w, direct_->h};
            continue;
        }
        if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
        if (img.picture) {
            if (SDL_Texture* t = TextureOf(img.picture)) {
                const SDL_Color c = ToSdl(img.color, it.alpha);
                SDL_SetTextureColorMod(t, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(t, c.a);
                const SDL_FRect dst{px - hw, py - hh, 2.0f * hw, 2.0f * hh};
                SDL_RenderCopyF(renderer_, t, nullptr, &dst);
            }
        } else {
            DrawRoundedRect(px - hw, py - hh, px + hw, py + hh, img.cornerRadius * std::min(it.scale.x, it.scale.y) * u,
                            {img.color.r, img.color.g, img.color.b, img.color.a * it.alpha});
        }
        if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SceneRenderer::DrawRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color) {
    const SDL_Color c = ToSdl(color, 1.0f);
    if (c.a == 0) return;
    float r = std::min({radius, 0.5f * (x1 - x0), 0.5f * (y1 - y0)});
    if (r < 0.75f) {
        const SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {0, 0}}, {{x1, y1}, c, {0, 0}}, {{x0, y1}, c, {0, 0}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
        return;
    }
    // Three fills for the body and four quarter discs, drawn at exactly this radius so the corners
    // are smooth at 1:1; all of them take the renderers' fast paths.
    const int R = static_cast<int>(std::ceil(r));
    SDL_Texture* disc = DiscOf(R);
    if (!disc) return;
    r = static_cast<float>(R);
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect body[3] = {{x0 + r, y0, x1 - x0 - 2 * r, y1 - y0},
                               {x0, y0 + r, r, y1 - y0 - 2 * r},
                               {x1 - r, y0 + r, r, y1 - y0 - 2 * r}};
    SDL_RenderFillRectsF(renderer_, body, 3);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(disc, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(disc, c.a);
    const SDL_Rect src[4] = {{0, 0, R, R}, {R, 0, R, R}, {0, R, R, R}, {R, R, R, R}};
    const SDL_FRect dst[4] = {{x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
    for (int k = 0; k < 4; ++k) SDL_RenderCopyF(renderer_, disc, &src[k], &dst[k]);
}

void SceneRenderer::DrawText(const TextLabel& label, float x, float y, float scale, float alpha, float pixelsPerUnit) {
    const int pixelSize = static_cast<int>(std::lround(label.fontSize * pixelsPerUnit));
    if (pixelSize < 2 || scale <= 0.0f) return;
    // Looked up by a view of the label's text: an unchanged label costs no copy and no allocation.
    auto it = texts_.find(std::make_tuple(std::string_view(label.text), pixelSize, label.bold, static_cast<int>(label.align)));
    if (it == texts_.end()) {
        TextTexture made;
        TTF_Font* font = fonts_.FontFor(label.text, pixelSize, label.bold);
        if (font) {
            TTF_SetFontWrappedAlign(font, label.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                          : label.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                            : TTF_WRAPPED_ALIGN_CENTER);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, label.text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
                made.width = s->w;
                made.height = s->h;
                if (direct_) {
                    // White glyphs: only their coverage is kept, and tinted as it is blended.
                    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
                        made.mask.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
                        for (int y = 0; y < argb->h; ++y) {
                            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                                              static_cast<std::ptrdiff_t>(y) * argb->pitch);
                            for (int x = 0; x < argb->w; ++x)
                                made.mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w) + static_cast<std::size_t>(x)] =
                                    static_cast<Uint8>(row[x] >> 24);
                        }
                        const std::size_t mw = static_cast<std::size_t>(argb->w);
                        BuildSpans(made.spans, argb->w, argb->h, [&](int x, int y) {
                            return made.mask[static_cast<std::size_t>(y) * mw + static_cast<std::size_t>(x)];
                        });
                        SDL_FreeSurface(argb);
                    }
                } else {
                    made.texture = SDL_CreateTextureFromSurface(renderer_, s);
                    if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
                }
                SDL_FreeSurface(s);
            }
        }
        it = texts_.emplace(std::make_tuple(label.text, pixelSize, label.bold, static_cast<int>(label.align)), std::move(made)).first;
    }
    TextTexture& t = it->second;
    t.lastUsed = frame_;
    const SDL_Color c = ToSdl(label.color, alpha);
    if (c.a == 0) return;
    if (direct_) {
        if (t.mask.empty()) return;
        const float w = static_cast<float>(t.width) * scale;
        const float h = static_cast<float>(t.height) * scale;
        const float left = label.align == TextAlign::Left ? x : label.align == TextAlign::Right ? x - w : x - 0.5f * w;
        const float top = y - 0.5f * h;
        // At scale 1, whole pixels keep the glyphs as crisp as the rasteriser made them.
        const int l = scale == 1.0f ? RoundPx(left) : static_cast<int>(left);
        const int tp = scale == 1.0f ? RoundPx(top) : static_cast<int>(top);
        PaintMask(l, tp, scale == 1.0f ? t.width : static_cast<int>(w), scale == 1.0f ? t.height : static_cast<int>(h),
                  t.mask.data(), t.width, t.height, c, &t.spans);
        return;
    }
    if (!t.texture) return;
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    const float w = static_cast<float>(t.width) * scale;
    const float h = static_cast<float>(t.height) * scale;
    float left = label.align == TextAlign::Left ? x : label.align == TextAlign::Right ? x - w : x - 0.5f * w;
    float top = y - 0.5f * h;
    if (scale == 1.0f) {  // whole pixels keep the glyphs as crisp as the rasteriser made them
        left = std::round(left);
        top = std::round(top);
    }
    const SDL_FRect dst{left, top, w, h};
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
}

void SceneRenderer::PaintRect(int x0, int y0, int x1, int y1, std::uint32_t rgba) {
    x0 = std::max(x0, clip_.x0);
    y0 = std::max(y0, clip_.y0);
    x1 = std::min(x1, clip_.x1);
    y1 = std::min(y1, clip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t a = rgba & 0xFF;
    if (a == 0) return;
    const std::uint32_t argb = 0xFF000000u | (rgba >> 8);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    // Premultiplied source and the share of the old pixel that shows through.
    const std::uint32_t sr = Div255(((rgba >> 24) & 0xFF) * a), sg = Div255(((rgba >> 16) & 0xFF) * a),
                        sb = Div255(((rgba >> 8) & 0xFF) * a), keep = 255 - a;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch);
        if (a == 255) {
            FillPixels(row + x0, x1 - x0, argb);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t d = row[x];
            row[x] = 0xFF000000u | ((sr + Div255(((d >> 16) & 0xFF) * keep)) << 16) | ((sg + Div255(((d >> 8) & 0xFF) * keep)) << 8) |
                     (sb + Div255((d & 0xFF) * keep));
        }
    }
}

void SceneRenderer::PaintMask(int x, int y, int w, int h, const std::uint8_t* mask, int maskW, int maskH, SDL_Color color,
                              const Spans* spans) {
    if (w <= 0 || h <= 0 || maskW <= 0 || maskH <= 0 || color.a == 0) return;
    SDL_RenderFlush(renderer_);
    const int x0 = std::max(x, clip_.x0), y0 = std::max(y, clip_.y0);
    const int x1 = std::min(x + w, clip_.x1), y1 = std::min(y + h, clip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t solid = 0xFF000000u | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    const auto blend = [&](std::uint32_t& px, std::uint32_t cover) {
        const std::uint32_t a = color.a == 255 ? cover : Div255(cover * color.a);
        const std::uint32_t d = px, keep = 255 - a;
        px = 0xFF000000u | (Div255(color.r * a + ((d >> 16) & 0xFF) * keep) << 16) |
             (Div255(color.g * a + ((d >> 8) & 0xFF) * keep) << 8) | Div255(color.b * a + (d & 0xFF) * keep);
    };
    if (spans && w == maskW && h == maskH) {
        // 1:1, as text mostly is: only the stretches that have ink.
        for (int py = y0; py < y1; ++py) {
            const int sy = py - y;
            const std::uint8_t* src = mask + static_cast<std::ptrdiff_t>(sy) * maskW;
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(direct_->pixels) + static_cast<std::ptrdiff_t>(py) * direct_->pitch);
            for (std::uint32_t k = spans->rowFirst[static_cast<std::size_t>(sy)]; k < spans->rowFirst[static_cast<std::size_t>(sy) + 1]; ++k) {
                const auto& sp = spans->spans[k];
                const int a = std::max(x + sp.x0, x0), b = std::min(x + sp.x1, x1);
                if (b <= a) continue;
                if (sp.solid && color.a == 255) {
                    FillPixels(row + a, b - a, solid);
                    continue;
                }
                for (int px = a; px < b; ++px) blend(row[px], src[px - x]);
            }
        }
        return;
    }
    // Nearest source column of each painted one (the identity at 1:1).
    columns_.resize(static_cast<std::size_t>(x1 - x0));
    for (int px = x0; px < x1; ++px)
        columns_[static_cast<std::size_t>(px - x0)] = static_cast<int>(static_cast<long long>(px - x) * maskW / w);
    const std::uint32_t cr = color.r, cg = color.g, cb = color.b, ca = color.a;
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int py = y0; py < y1; ++py) {
        const int sy = static_cast<int>(static_cast<long long>(py - y) * maskH / h);
        const std::uint8_t* src = mask + static_cast<std::ptrdiff_t>(sy) * maskW;
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(py) * direct_->pitch);
        for (int px = x0; px < x1; ++px) {
            const std::uint32_t cover = src[columns_[static_cast<std::size_t>(px - x0)]];
            if (cover == 0) continue;
            const std::uint32_t a = ca == 255 ? cover : Div255(cover * ca);
            if (a == 255) {
                row[px] = 0xFF000000u | (cr << 16) | (cg << 8) | cb;
                continue;
            }
            const std::uint32_t d = row[px], keep = 255 - a;
            row[px] = 0xFF000000u | (Div255(cr * a + ((d >> 16) & 0xFF) * keep) << 16) |
                      (Div255(cg * a + ((d >> 8) & 0xFF) * keep) << 8) | Div255(cb * a + (d & 0xFF) * keep);
        }
    }
}

void SceneRenderer::PaintPicture(const PictureRef& picture, int x, int y, int w, int h, SDL_Color mod) {
    if (!picture || w <= 0 || h <= 0 || mod.a == 0) return;
    ScaledPicture* scaled = ScaledOf(picture, w, h);
    if (!scaled) return;
    SDL_RenderFlush(renderer_);
    const int x0 = std::max(x, clip_.x0), y0 = std::max(y, clip_.y0);
    const int x1 = std::min(x + w, clip_.x1), y1 = std::min(y + h, clip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t tint = (Uint32{mod.r} << 24) | (Uint32{mod.g} << 16) | (Uint32{mod.b} << 8) | mod.a;
    const std::vector<std::uint32_t>* pixels = &scaled->pixels;
    if (tint != 0xFFFFFFFFu) {
        if (scaled->tint != tint || scaled->tinted.size() != scaled->pixels.size()) {
            // Colour and alpha modulation of premultiplied pixels, kept until the tint changes.
            scaled->tinted.resize(scaled->pixels.size());
            const std::uint32_t mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
            for (std::size_t k = 0; k < scaled->pixels.size(); ++k) {
                const std::uint32_t s = scaled->pixels[k];
                scaled->tinted[k] = (Div255((s >> 24) * ma) << 24) | (Div255(Div255(((s >> 16) & 0xFF) * mr) * ma) << 16) |
                                    (Div255(Div255(((s >> 8) & 0xFF) * mg) * ma) << 8) | Div255(Div255((s & 0xFF) * mb) * ma);
            }
            scaled->tint = tint;
        }
        pixels = &scaled->tinted;
    }
    const bool opaque = mod.a == 255;  // solid stretches stay solid
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    const Spans& spans = scaled->spans;
    for (int py = y0; py < y1; ++py) {
        const int sy = py - y;
        const std::uint32_t* src = pixels->data() + static_cast<std::ptrdiff_t>(sy) * w - x;  // indexed by output x
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(py) * direct_->pitch);
        for (std::uint32_t k = spans.rowFirst[static_cast<std::size_t>(sy)]; k < spans.rowFirst[static_cast<std::size_t>(sy) + 1]; ++k) {
            const auto& sp = spans.spans[k];
            const int a0 = std::max(x + sp.x0, x0), b0 = std::min(x + sp.x1, x1);
            if (b0 <= a0) continue;
            if (sp.solid && opaque) {  // premultiplied and opaque: the pixels as they are
                std::memcpy(row + a0, src + a0, static_cast<std::size_t>(b0 - a0) * sizeof(std::uint32_t));
                continue;
            }
            for (int px = a0; px < b0; ++px) {
                const std::uint32_t s = src[px], keep = 255 - (s >> 24), d = row[px];
                row[px] = 0xFF000000u | (std::min(255u, ((s >> 16) & 0xFF) + Div255(((d >> 16) & 0xFF) * keep)) << 16) |
                          (std::min(255u, ((s >> 8) & 0xFF) + Div255(((d >> 8) & 0xFF) * keep)) << 8) |
                          std::min(255u, (s & 0xFF) + Div255((d & 0xFF) * keep));
            }
        }
    }
}

void SceneRenderer::PaintRoundedRect(float x0, float y0, float x1, float y1, float radius, SDL_Color color) {
    if (color.a == 0) return;
    SDL_RenderFlush(renderer_);
    // Whole-pixel edges, then a body of three rectangles and four quarter discs that tile it exactly,
    // so a translucent panel has no doubled seams.
    const int X0 = RoundPx(x0), Y0 = RoundPx(y0), X1 = RoundPx(x1), Y1 = RoundPx(y1);
    if (X1 <= X0 || Y1 <= Y0) return;
    const std::uint32_t rgba = (Uint32{color.r} << 24) | (Uint32{color.g} << 16) | (Uint32{color.b} << 8) | color.a;
    const float r = std::min({radius, 0.5f * (x1 - x0), 0.5f * (y1 - y0)});
    int R = r < 0.75f ? 0 : static_cast<int>(std::ceil(r));
    R = std::min({R, (X1 - X0) / 2, (Y1 - Y0) / 2});
    if (R <= 0) {
        PaintRect(X0, Y0, X1, Y1, rgba);
        return;
    }
    PaintRect(X0 + R, Y0, X1 - R, Y1, rgba);
    PaintRect(X0, Y0 + R, X0 + R, Y1 - R, rgba);
    PaintRect(X1 - R, Y0 + R, X1, Y1 - R, rgba);
    const std::vector<std::uint8_t>& disc = DiscMaskOf(R);
    const int size = 2 * R;
    // Each corner is one quadrant of the disc: painted through a clip, the disc placed so that
    // quadrant lands in the corner.
    const PixelRect saved = clip_;
    const auto corner = [&](int cx0, int cy0, int discX, int discY) {
        clip_ = {std::max(saved.x0, cx0), std::max(saved.y0, cy0), std::min(saved.x1, cx0 + R), std::min(saved.y1, cy0 + R)};
        PaintMask(discX, discY, size, size, disc.data(), size, size, color);
    };
    corner(X0, Y0, X0, Y0);
    corner(X1 - R, Y0, X1 - size, Y0);
    corner(X0, Y1 - R, X0, Y1 - size);
    corner(X1 - R, Y1 - R, X1 - size, Y1 - size);
    clip_ = saved;
}

SceneRenderer::ScaledPicture* SceneRenderer::ScaledOf(const PictureRef& picture, int w, int h) {
    const auto key = std::make_tuple(picture.get(), w, h);
    auto it = scaled_.find(key);
    if (it != scaled_.end() && it->second.picture.expired()) {
        scaled_.erase(it);  // a new picture at the address of a freed one
        it = scaled_.end();
    }
    if (it == scaled_.end()) {
        const int sw = picture->width, sh = picture->height;
        if (sw <= 0 || sh <= 0 || picture->pixels.size() < static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh)) return nullptr;
        ScaledPicture made;
        made.picture = picture;
        made.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        const auto& src = picture->pixels;
        const auto at = [&](int sx, int sy) { return PremulOf(src[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(sx)]); };
        const auto pack = [](float r, float g, float b, float a) {
            const auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
            return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
        };
        // Bilinear between pixel centres, in premultiplied colour so transparent edges do not darken.
        const float fx = static_cast<float>(sw) / static_cast<float>(w), fy = static_cast<float>(sh) / static_cast<float>(h);
        for (int y = 0; y < h; ++y) {
            const float v = std::clamp((static_cast<float>(y) + 0.5f) * fy - 0.5f, 0.0f, static_cast<float>(sh - 1));
            const int y0 = static_cast<int>(v), y1 = std::min(y0 + 1, sh - 1);
            const float ty = v - static_cast<float>(y0);
            for (int x = 0; x < w; ++x) {
                const float u = std::clamp((static_cast<float>(x) + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(sw - 1));
                const int x0 = static_cast<int>(u), x1 = std::min(x0 + 1, sw - 1);
                const float tx = u - static_cast<float>(x0);
                const Premul a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
                const auto mix = [&](float pa, float pb, float pc, float pd) {
                    return (pa * (1 - tx) + pb * tx) * (1 - ty) + (pc * (1 - tx) + pd * tx) * ty;
                };
                made.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                    pack(mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a));
            }
        }
        BuildSpans(made.spans, w, h, [&](int x, int y) {
            return made.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] >> 24;
        });
        it = scaled_.emplace(key, std::move(made)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

const std::vector<std::uint8_t>& SceneRenderer::DiscMaskOf(int radius) {
    auto it = discMasks_.find(radius);
    if (it != discMasks_.end()) return it->second;
    const int size = 2 * radius;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            mask[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(cover * 255.0f + 0.5f);
        }
    return discMasks_.emplace(radius, std::move(mask)).first->second;
}

SDL_Texture* SceneRenderer::TextureOf(const PictureRef& picture) {
    auto it = pictures_.find(picture.get());
    if (it != pictures_.end()) {
        if (!it->second.picture.expired()) return it->second.texture;
        SDL_DestroyTexture(it->second.texture);  // a new picture at the address of a freed one
        pictures_.erase(it);
    }
    SDL_Texture* t = nullptr;
    if (picture->width > 0 && picture->height > 0 &&
        picture->pixels.size() >= static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height)) {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, picture->width, picture->height);
        if (t) {
            SDL_UpdateTexture(t, nullptr, picture->pixels.data(), picture->width * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
    }
    pictures_[picture.get()] = {picture, t};
    return t;
}

SDL_Texture* SceneRenderer::DiscOf(int radius) {
    auto it = discs_.find(radius);
    if (it != discs_.end()) return it->second;
    const int size = 2 * radius;
    std::vector<Uint32> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float r = static_cast<float>(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            const Uint32 a = static_cast<Uint32>(std::lround(cover * 255.0f));
            px[static_cast<std::size_t>(y * size + x)] = (a << 24) | 0x00FFFFFFu;
        }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
    if (t) {
        SDL_UpdateTexture(t, nullptr, px.data(), size * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
    discs_[radius] = t;
    return t;
}

void SceneRenderer::Sweep() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    // Sizes an animation passed through are not kept; nor is anything of a freed picture.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.picture.expired() || frame_ - it->second.lastUsed > kTextKeepFrames) {
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}
