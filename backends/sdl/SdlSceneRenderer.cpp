// The scene renderer: collects what is shown, in draw order, and draws it through an SDL renderer
// (the window's GPU renderer, or the software renderer of an offscreen view). Painting straight
// into an offscreen memory surface, the fast path of screenshots, is in SdlDirectPaint.cpp.
#include "backends/sdl/SdlSceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlPixels.h"
#include "engine/Engine.h"
#include "engine/PanelPixels.h"
#include "engine/UiLayout.h"

using namespace sdl_pixels;

namespace {

// Text pictures not drawn for this many frames are dropped (count-ups make a new text every frame).
constexpr long long kTextKeepFrames = 90;

}  // namespace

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
    if (cells_) SDL_DestroyTexture(cells_);
    for (auto& [key, p] : pictures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& [key, t] : discs_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void SceneRenderer::SetDirectSurface(SDL_Surface* surface) {
    direct_ = surface;
    painted_ = false;
    // Cached text is kept in the form the chosen way of drawing uses.
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    texts_.clear();
}

bool SceneRenderer::CanPaintDirectly(const SDL_Surface* surface) {
    return surface && surface->pixels && surface->format && surface->format->BytesPerPixel == 4 &&
           surface->format->Rmask == 0x00FF0000u && surface->format->Gmask == 0x0000FF00u && surface->format->Bmask == 0x000000FFu &&
           !SDL_MUSTLOCK(surface);
}

const std::vector<SceneRenderer::WorldItem> SceneRenderer::kNoSprites;

void SceneRenderer::Draw(const Engine& engine, int gameWidth, int gameHeight, ViewTransform view) {
    Draw(engine.BuildDrawList(), gameWidth, gameHeight, view);
}

void SceneRenderer::Draw(const DrawList& list, int gameWidth, int gameHeight, ViewTransform view) {
    // A memory surface keeps what it was painted: a list that shows just that, laid out the same,
    // needs no painting at all; one that differs from it only in the sand, inside the box of
    // grains that changed, is painted only inside that box.
    const bool sameLayout = direct_ && painted_ && gameWidth == paintedWidth_ && gameHeight == paintedHeight_ &&
                            view.originX == paintedView_.originX && view.originY == paintedView_.originY &&
                            view.scale == paintedView_.scale && batching_ == paintedBatching_;
    if (sameLayout && list.Signature() == paintedSignature_) return;
    const bool sandOnly = sameLayout && list.SignatureAllButSand() == paintedRest_ && list.HasCamera() && list.Board().present &&
                          list.Board().previous == paintedCellsVersion_ && batching_ == Batching::Batched;
    painted_ = direct_ != nullptr;
    paintedSignature_ = list.Signature();
    paintedRest_ = list.SignatureAllButSand();
    paintedCellsVersion_ = list.Board().version;
    paintedWidth_ = gameWidth;
    paintedHeight_ = gameHeight;
    paintedView_ = view;
    paintedBatching_ = batching_;
    ++frame_;
    list_ = &list;
    world_ = &list.Sprites();
    spriteCalls_ = 0;
    spriteCount_ = 0;

    const bool camera = list.HasCamera();
    const Color background = list.Background();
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

    Projection proj;
    if (camera) {
        proj.eye = list.Eye();
        proj.ppu = static_cast<float>(gameHeight) / (2.0f * list.OrthographicSize()) * view.scale;
        proj.cx = view.originX + 0.5f * static_cast<float>(gameWidth) * view.scale;
        proj.cy = view.originY + 0.5f * static_cast<float>(gameHeight) * view.scale;
    }
    if (direct_) {
        frameClip_ = {0, 0, direct_->w, direct_->h};
        if (sandOnly) frameClip_ = SandChange(list.Board(), proj);
        clip_ = frameClip_;
        SDL_RenderFlush(renderer_);
        const bool runs = camera && batching_ == Batching::Batched;
        const RunsKey key{runs ? list.WorldVersion() : 0, proj.eye.x, proj.eye.y, proj.ppu, proj.cx, proj.cy, frameClip_, direct_->w, direct_->h};
        if (!runsKept_ || key != runsKey_) {
            ForgetRuns();
            if (runs) {
                BuildRuns(proj);
                ++runsWorkedOut_;
            }
            FindShownPieces();
            segmentRowAt_.assign(segments_.size(), kNoRow);
            runsKey_ = key;
            runsKept_ = true;
            runsSprites_ = spriteCount_;
        } else {
            spriteCount_ = runsSprites_;
        }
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
        ForgetRuns();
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
    // Drawn again over whatever reached past the game's frame (a screen parked off it, waiting to
    // slide in): outside the frame there is only the letterbox.
    if (!covered) {
        const float x0 = screenRect.x, y0 = screenRect.y, x1 = screenRect.x + screenRect.w, y1 = screenRect.y + screenRect.h;
        const float w = static_cast<float>(outW), h = static_cast<float>(outH);
        const SDL_FRect bands[4] = {{0, 0, w, y0}, {0, y1, w, h - y1}, {0, y0, x0, y1 - y0}, {x1, y0, w - x1, y1 - y0}};
        if (direct_) {
            SDL_RenderFlush(renderer_);
            const Uint32 f = (Uint32{fc.r} << 24) | (Uint32{fc.g} << 16) | (Uint32{fc.b} << 8) | 255u;
            clip_ = frameClip_;
            for (const SDL_FRect& b : bands)
                if (b.w > 0 && b.h > 0)
                    PaintRect(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(std::ceil(b.x + b.w)),
                              static_cast<int>(std::ceil(b.y + b.h)), f);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, fc.r, fc.g, fc.b, 255);
            for (const SDL_FRect& b : bands)
                if (b.w > 0 && b.h > 0) SDL_RenderFillRectF(renderer_, &b);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
    }
    if (frame_ % 60 == 0) Sweep();
    world_ = &kNoSprites;
    list_ = nullptr;
}

void SceneRenderer::ForgetRuns() {
    runs_.clear();
    loose_.clear();
    segments_.clear();
    layers_.clear();
    segmentRows_.clear();
    segmentRowAt_.clear();
    pieces_.clear();
    pieceFirst_.clear();
    rowSpansKept_ = false;
    runsKept_ = false;
}

SceneRenderer::PixelRect SceneRenderer::SandChange(const DrawList::Cells& board, const Projection& proj) const {
    // The changed cells in world units, a cell wider on every side (a grain sits on its cell to
    // within a hundredth of one), then in output pixels with two more to spare: painting more than
    // changed costs a little, painting less would leave a grain behind.
    const float wx0 = board.originX + static_cast<float>(board.col0 + board.changedX0 - 1) * board.cellWidth;
    const float wx1 = board.originX + static_cast<float>(board.col0 + board.changedX1 + 1) * board.cellWidth;
    const float wy0 = board.originY + static_cast<float>(board.row0 + board.rows - board.changedY1 - 1) * board.cellHeight;
    const float wy1 = board.originY + static_cast<float>(board.row0 + board.rows - board.changedY0 + 1) * board.cellHeight;
    const auto px = [](float v, float lo, float hi) { return static_cast<int>(std::clamp(v, lo, hi)); };
    const float w = static_cast<float>(direct_->w), h = static_cast<float>(direct_->h);
    PixelRect r;
    r.x0 = px(std::floor(proj.cx + (wx0 - proj.eye.x) * proj.ppu) - 2.0f, 0.0f, w);
    r.x1 = px(std::ceil(proj.cx + (wx1 - proj.eye.x) * proj.ppu) + 2.0f, 0.0f, w);
    r.y0 = px(std::floor(proj.cy - (wy1 - proj.eye.y) * proj.ppu) - 2.0f, 0.0f, h);
    r.y1 = px(std::ceil(proj.cy - (wy0 - proj.eye.y) * proj.ppu) + 2.0f, 0.0f, h);
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return {0, 0, 0, 0};
    return r;
}

void SceneRenderer::BuildRuns(const Projection& proj) {
    const std::vector<WorldItem>& world_ = *this->world_;
    // The plain rectangles of each layer (the grains) as whole-pixel runs: they sit on the cell grid
    // and do not overlap, so a row of one shade becomes one wider run, and the opaque runs of one
    // band of rows that touch end to end become a segment, painted as one row and copied down.
    const int h = direct_->h;
    // A frame painted only in part passes over the sprites wholly outside the part before working
    // out their pixels: the part in world units, a pixel wider all round than any rounding reaches.
    const PixelRect& f = frameClip_;
    const bool part = proj.ppu > 0.0f && (f.x0 > 0 || f.y0 > 0 || f.x1 < direct_->w || f.y1 < h);
    const float left = proj.eye.x + (static_cast<float>(f.x0 - 1) - proj.cx) / proj.ppu;
    const float right = proj.eye.x + (static_cast<float>(f.x1 + 1) - proj.cx) / proj.ppu;
    const float top = proj.eye.y + (proj.cy - static_cast<float>(f.y0 - 1)) / proj.ppu;
    const float bottom = proj.eye.y + (proj.cy - static_cast<float>(f.y1 + 1)) / proj.ppu;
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
            if (part && (it.x1 < left || it.x0 > right || it.y1 < bottom || it.y0 > top)) continue;
            const int x0 = RoundPx(proj.cx + (it.x0 - proj.eye.x) * proj.ppu);
            const int x1 = RoundPx(proj.cx + (it.x1 - proj.eye.x) * proj.ppu);
            const int y0 = RoundPx(proj.cy - (it.y1 - proj.eye.y) * proj.ppu);
            const int y1 = RoundPx(proj.cy - (it.y0 - proj.eye.y) * proj.ppu);
            if (x1 <= x0 || y1 <= y0) continue;
            ++spriteCount_;
            if (y1 <= frameClip_.y0 || y0 >= frameClip_.y1 || x1 <= frameClip_.x0 || x0 >= frameClip_.x1) continue;  // not painted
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
        layers_.push_back({segFirst, segments_.size(), looseFirst, loose_.size(), i});
    }
}
void SceneRenderer::DrawWorld(const Projection& proj) {
    const std::vector<WorldItem>& world_ = *this->world_;
    const Vector3 eye = proj.eye;
    const float ppu = proj.ppu, cx = proj.cx, cy = proj.cy;
    std::size_t layer = 0;
    std::size_t i = 0;
    while (i < world_.size()) {
        const WorldItem& it = world_[i];
        if (!it.picture && batching_ == Batching::Batched) {
            // Plain rectangles of one draw order (the grains): one fill call per colour. They sit on
            // the cell grid and do not overlap, so their order within the layer does not show.
            if (direct_ && layer < layers_.size()) {
                i = layers_[layer].spritesEnd;
                PaintLayer(layers_[layer++]);
                ++spriteCalls_;  // one pass for the whole layer
                continue;
            }
            std::size_t end = i;
            while (end < world_.size() && !world_[end].picture && world_[end].drawOrder == it.drawOrder) ++end;
            cellsDrawn_ = false;
            if (!direct_ && list_->Board().present && list_->Board().first == i) DrawCells(proj);
            FillRun(i, end, eye, ppu, cx, cy);
            cellsDrawn_ = false;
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
                             static_cast<int>(dst.h), Sdl(it.color));
                continue;
            }
            // A picture is one copy: the renderers' fastest path for an upright quad (none when
            // it is wholly transparent).
            if (it.color.a == 0) continue;
            if (SDL_Texture* texture = TextureOf(*it.picture)) {
                SDL_SetTextureColorMod(texture, it.color.r, it.color.g, it.color.b);
                SDL_SetTextureAlphaMod(texture, it.color.a);
                SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
            }
            continue;
        }
        // One geometry call for this sprite alone: the unbatched way, kept as the benchmark's yardstick.
        const SDL_Color c = Sdl(it.color);
        const SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {1, 0}}, {{x1, y1}, c, {1, 1}}, {{x0, y1}, c, {0, 1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
        ++spriteCalls_;
    }
}

void SceneRenderer::DrawCells(const Projection& proj) {
    const DrawList::Cells& board = list_->Board();
    if (board.cols <= 0 || board.rows <= 0) return;
    if (!cells_ || cellsWidth_ != board.cols || cellsHeight_ != board.rows) {
        if (cells_) SDL_DestroyTexture(cells_);
        cells_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, board.cols, board.rows);
        cellsWidth_ = board.cols;
        cellsHeight_ = board.rows;
        cellsVersion_ = 0;
        if (!cells_) return;  // the sprites are filled as rectangles instead
        SDL_SetTextureBlendMode(cells_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(cells_, SDL_ScaleModeNearest);
    }
    if (cellsVersion_ != board.version) {
        // The whole picture when it is new to the texture, else only the rows and columns that changed.
        SDL_Rect r{0, 0, board.cols, board.rows};
        if (cellsVersion_ != 0 && cellsVersion_ == board.previous)
            r = {board.changedX0, board.changedY0, board.changedX1 - board.changedX0, board.changedY1 - board.changedY0};
        if (r.w > 0 && r.h > 0) {
            const std::uint32_t* from = board.pixels.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(board.cols) +
                                        static_cast<std::size_t>(r.x);
            SDL_UpdateTexture(cells_, &r, from, board.cols * 4);
        }
        cellsVersion_ = board.version;
    }
    // Whole-pixel edges, as each grain's rectangle has.
    const int x0 = RoundPx(proj.cx + (board.X0() - proj.eye.x) * proj.ppu);
    const int x1 = RoundPx(proj.cx + (board.X1() - proj.eye.x) * proj.ppu);
    const int y0 = RoundPx(proj.cy - (board.Y1() - proj.eye.y) * proj.ppu);
    const int y1 = RoundPx(proj.cy - (board.Y0() - proj.eye.y) * proj.ppu);
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderCopy(renderer_, cells_, nullptr, &dst);
    ++spriteCalls_;
    cellsDrawn_ = true;
}

void SceneRenderer::FillRun(std::size_t begin, std::size_t end, Vector3 eye, float ppu, float cx, float cy) {
    const std::vector<WorldItem>& world_ = *this->world_;
    // The sand the streaming texture drew is not drawn again.
    const bool cellsDrawn = cellsDrawn_;
    buckets_.clear();
    for (std::size_t k = begin; k < end; ++k) {
        const WorldItem& it = world_[k];
        if (it.color.a == 0 || (cellsDrawn && it.onGrid)) continue;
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
    const float gw = static_cast<float>(gameWidth);
    const float gh = static_cast<float>(gameHeight);
    for (const UiItem& it : list_->Ui()) {
        // The button hit test aims with the same fit, so a tap lands on what is drawn here.
        const CanvasFit fit = CanvasFit::Of(it.referenceSize, gw, gh, view.originX, view.originY, view.scale);
        const float u = fit.pixelsPerUnit;
        const Vector2 centre = fit.ToScreen(it.position);
        const float px = centre.x;
        const float py = centre.y;
        if (it.label) {
            DrawText(*it.label, px, py, std::max(it.scale.x, it.scale.y), it.alpha, u);
            continue;
        }
        const UiImage& img = *it.image;
        const Vector2 half = fit.HalfExtent(img.size, it.scale);
        const float hw = half.x;
        const float hh = half.y;
        if (hw <= 0.0f || hh <= 0.0f) continue;
        const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) continue;
        const bool clipped = fill < 1.0f;
        const SDL_Rect clip{static_cast<int>(std::floor(px - hw)), static_cast<int>(std::floor(py - hh)),
                            static_cast<int>(std::lround(2.0f * hw * fill)), static_cast<int>(std::ceil(2.0f * hh)) + 1};
        if (direct_) {
            clip_ = frameClip_;
            if (clipped) {
                clip_.x0 = std::max(frameClip_.x0, clip.x);
                clip_.y0 = std::max(frameClip_.y0, clip.y);
                clip_.x1 = std::min(frameClip_.x1, clip.x + clip.w);
                clip_.y1 = std::min(frameClip_.y1, clip.y + clip.h);
            }
            const SDL_Color c = ToSdl(it.color, it.alpha);
            if (it.picture) {
                // Where the software renderer would land a float rectangle: truncated corner and size.
                PaintPicture(*it.picture, static_cast<int>(px - hw), static_cast<int>(py - hh), static_cast<int>(2.0f * hw),
                             static_cast<int>(2.0f * hh), c);
            } else {
                PaintRoundedRect(px - hw, py - hh, px + hw, py + hh, img.cornerRadius * std::min(it.scale.x, it.scale.y) * u, c);
            }
            clip_ = frameClip_;
            continue;
        }
        if (ToSdl(it.color, it.alpha).a == 0) continue;  // wholly transparent
        if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
        if (it.picture) {
            if (SDL_Texture* t = TextureOf(*it.picture)) {
                const SDL_Color c = ToSdl(it.color, it.alpha);
                SDL_SetTextureColorMod(t, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(t, c.a);
                const SDL_FRect dst{px - hw, py - hh, 2.0f * hw, 2.0f * hh};
                SDL_RenderCopyF(renderer_, t, nullptr, &dst);
            }
        } else {
            DrawRoundedRect(px - hw, py - hh, px + hw, py + hh, img.cornerRadius * std::min(it.scale.x, it.scale.y) * u,
                            {it.color.r, it.color.g, it.color.b, it.color.a * it.alpha});
        }
        if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SceneRenderer::DrawRoundedRect(float x0, float y0, float x1, float y1, float radius, Color color) {
    const SDL_Color c = ToSdl(color, 1.0f);
    if (c.a == 0) return;
    // On whole pixels, as the offscreen picture paints it: three fills for the body and four parts
    // of one disc drawn at 1:1, so the corners are smooth and all of it takes the renderers' fast paths.
    const PanelPixels p = PanelPixels::Of(x0, y0, x1, y1, radius);
    if (p.Empty()) return;
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (p.diameter == 0) {
        const SDL_Rect whole{p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0};
        SDL_RenderFillRect(renderer_, &whole);
        return;
    }
    SDL_Texture* disc = DiscOf(p.diameter);
    if (!disc) return;
    const int lead = p.Lead(), trail = p.Trail(), w = p.x1 - p.x0, h = p.y1 - p.y0;
    const SDL_Rect body[3] = {{p.x0 + lead, p.y0, w - lead - trail, h},
                              {p.x0, p.y0 + lead, lead, h - lead - trail},
                              {p.x1 - trail, p.y0 + lead, trail, h - lead - trail}};
    for (const SDL_Rect& b : body)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);  // an empty rectangle can still fill a row
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(disc, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(disc, c.a);
    const SDL_Rect src[4] = {{0, 0, lead, lead}, {lead, 0, trail, lead}, {0, lead, lead, trail}, {lead, lead, trail, trail}};
    const SDL_Rect dst[4] = {{p.x0, p.y0, lead, lead},
                             {p.x1 - trail, p.y0, trail, lead},
                             {p.x0, p.y1 - trail, lead, trail},
                             {p.x1 - trail, p.y1 - trail, trail, trail}};
    for (int k = 0; k < 4; ++k)
        if (src[k].w > 0 && src[k].h > 0) SDL_RenderCopy(renderer_, disc, &src[k], &dst[k]);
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

SDL_Texture* SceneRenderer::DiscOf(int diameter) {
    auto it = discs_.find(diameter);
    if (it != discs_.end()) return it->second;
    const int size = diameter;
    // The same coverage as the direct painter's disc, as white with that alpha.
    const std::vector<std::uint8_t>& mask = DiscMaskOf(diameter);
    std::vector<Uint32> px(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) px[i] = (static_cast<Uint32>(mask[i]) << 24) | 0x00FFFFFFu;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size, size);
    if (t) {
        SDL_UpdateTexture(t, nullptr, px.data(), size * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    }
    discs_[diameter] = t;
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
