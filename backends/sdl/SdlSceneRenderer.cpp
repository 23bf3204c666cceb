#include "backends/sdl/SdlSceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "backends/sdl/SdlFonts.h"
#include "engine/Engine.h"

namespace {

// Text pictures not drawn for this many frames are dropped (count-ups make a new text every frame).
constexpr long long kTextKeepFrames = 90;

SDL_Color ToSdl(Color c, float alpha) {
    const auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

}  // namespace

struct SceneRenderer::WorldItem {
    int drawOrder;
    SDL_Texture* texture;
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
    for (auto& [key, p] : pictures_) SDL_DestroyTexture(p.texture);
    for (auto& [key, t] : discs_) SDL_DestroyTexture(t);
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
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
    if (!covered) {
        SDL_Color fc = ToSdl(frame, 1.0f);
        SDL_SetRenderDrawColor(renderer_, fc.r, fc.g, fc.b, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_Color bc = ToSdl(background, 1.0f);
    SDL_SetRenderDrawColor(renderer_, bc.r, bc.g, bc.b, 255);
    const SDL_FRect screenRect{view.originX, view.originY, static_cast<float>(gameWidth) * view.scale,
                               static_cast<float>(gameHeight) * view.scale};
    if (direct_) {
        SDL_RenderFlush(renderer_);
        FillDirect(&screenRect, 1, (Uint32{bc.r} << 24) | (Uint32{bc.g} << 16) | (Uint32{bc.b} << 8) | 255u);
    } else {
        SDL_RenderFillRectF(renderer_, &screenRect);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    for (const auto& root : engine.Roots())
        if (root->ActiveSelf() && !root->IsDestroyed()) Collect(*root, {}, {1.0f, 1.0f}, 1.0f, nullptr);

    if (camera) DrawWorld(*camera, gameWidth, gameHeight, view);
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

    for (const auto& c : object.Components()) {
        const void* key = c->TypeKey();
        if (key == kCanvas) {
            canvas = static_cast<const UiCanvas*>(c.get());
            position = {};  // layout positions count from the canvas's own centre
        }
    }
    if (alpha <= 0.0f) return;  // faded out, children included
    for (const auto& c : object.Components()) {
        const void* key = c->TypeKey();
        if (key == kSprite && !canvas) {
            const auto& v = *static_cast<const SpriteView*>(c.get());
            if (!v.shown || (!v.picture && !v.solidWhenEmpty)) continue;
            const float hw = 0.5f * v.size.x * scale.x;
            const float hh = 0.5f * v.size.y * scale.y;
            world_.push_back({v.drawOrder, v.picture ? TextureOf(v.picture) : nullptr, sequence_++, position.x - hw,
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
    for (const auto& child : object.Children())
        if (child->ActiveSelf() && !child->IsDestroyed()) Collect(*child, position, scale, alpha, canvas);
}

void SceneRenderer::DrawWorld(const Camera& camera, int gameWidth, int gameHeight, ViewTransform view) {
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
    const Vector3 eye = camera.Object().WorldPosition();
    const float ppu = static_cast<float>(gameHeight) / (2.0f * camera.orthographicSize) * view.scale;
    const float cx = view.originX + 0.5f * static_cast<float>(gameWidth) * view.scale;
    const float cy = view.originY + 0.5f * static_cast<float>(gameHeight) * view.scale;

    std::size_t i = 0;
    while (i < world_.size()) {
        const WorldItem& it = world_[i];
        if (!it.texture && batching_ == Batching::Batched) {
            // Plain rectangles of one draw order (the grains): one fill call per colour. They sit on
            // the cell grid and do not overlap, so their order within the layer does not show.
            std::size_t end = i;
            while (end < world_.size() && !world_[end].texture && world_[end].drawOrder == it.drawOrder) ++end;
            FillRun(i, end, eye, ppu, cx, cy);
            i = end;
            continue;
        }
        const float x0 = cx + (it.x0 - eye.x) * ppu;
        const float x1 = cx + (it.x1 - eye.x) * ppu;
        const float y0 = cy - (it.y1 - eye.y) * ppu;  // the top edge: world y grows upward
        const float y1 = cy - (it.y0 - eye.y) * ppu;
        ++spriteCount_;
        ++i;
        if (it.texture) {
            // A picture is one copy: the renderers' fastest path for an upright quad.
            SDL_SetTextureColorMod(it.texture, it.color.r, it.color.g, it.color.b);
            SDL_SetTextureAlphaMod(it.texture, it.color.a);
            // Whole-pixel edges, as the plain fills have, so plates built of both show no seams.
            const SDL_FRect dst{std::round(x0), std::round(y0), std::round(x1) - std::round(x0), std::round(y1) - std::round(y0)};
            SDL_RenderCopyF(renderer_, it.texture, nullptr, &dst);
            ++spriteCalls_;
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
        const float x0 = std::round(cx + (it.x0 - eye.x) * ppu);
        const float x1 = std::round(cx + (it.x1 - eye.x) * ppu);
        const float y0 = std::round(cy - (it.y1 - eye.y) * ppu);
        const float y1 = std::round(cy - (it.y0 - eye.y) * ppu);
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
    if (direct_) SDL_RenderFlush(renderer_);  // what was drawn before must be under these
    for (auto& [key, rects] : buckets_) {
        if (rects.empty()) continue;
        if (direct_) {
            FillDirect(rects.data(), static_cast<int>(rects.size()), key);
            ++spriteCalls_;
            rects.clear();
            continue;
        }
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
    std::stable_sort(ui_.begin(), ui_.end(), [](const UiItem& a, const UiItem& b) {
        if (a.canvasOrder != b.canvasOrder) return a.canvasOrder < b.canvasOrder;
        return a.drawOrder < b.drawOrder;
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
        if (clipped) {
            const SDL_Rect clip{static_cast<int>(std::floor(px - hw)), static_cast<int>(std::floor(py - hh)),
                                static_cast<int>(std::lround(2.0f * hw * fill)), static_cast<int>(std::ceil(2.0f * hh)) + 1};
            SDL_RenderSetClipRect(renderer_, &clip);
        }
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
    const auto key = std::make_tuple(label.text, pixelSize, label.bold, static_cast<int>(label.align));
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextTexture made;
        TTF_Font* font = fonts_.FontFor(label.text, pixelSize, label.bold);
        if (font) {
            TTF_SetFontWrappedAlign(font, label.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                          : label.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                            : TTF_WRAPPED_ALIGN_CENTER);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, label.text.c_str(), SDL_Color{255, 255, 255, 255}, 0)) {
                made.texture = SDL_CreateTextureFromSurface(renderer_, s);
                made.width = s->w;
                made.height = s->h;
                SDL_FreeSurface(s);
                if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
            }
        }
        it = texts_.emplace(key, made).first;
    }
    TextTexture& t = it->second;
    t.lastUsed = frame_;
    if (!t.texture) return;
    const SDL_Color c = ToSdl(label.color, alpha);
    if (c.a == 0) return;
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

void SceneRenderer::FillDirect(const SDL_FRect* rects, int count, std::uint32_t rgba) {
    const std::uint32_t a = rgba & 0xFF;
    const std::uint32_t argb = (a << 24) | (rgba >> 8);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    const int w = direct_->w, h = direct_->h;
    for (int i = 0; i < count; ++i) {
        const int x0 = std::max(0, static_cast<int>(rects[i].x));
        const int y0 = std::max(0, static_cast<int>(rects[i].y));
        const int x1 = std::min(w, static_cast<int>(rects[i].x + rects[i].w));
        const int y1 = std::min(h, static_cast<int>(rects[i].y + rects[i].h));
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch);
            if (a == 255) {
                std::fill(row + x0, row + x1, argb);
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t d = row[x];
                const auto mix = [&](int shift) {
                    const std::uint32_t s = (argb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                    return ((s * a + t * (255 - a) + 127) / 255) << shift;
                };
                row[x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
        }
    }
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
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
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
