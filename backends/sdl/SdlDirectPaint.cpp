// Painting straight into the offscreen memory surface: the background, grain runs, pictures,
// text masks and rounded panels written as pixels, without SDL's generic blitter.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "backends/sdl/SdlPixels.h"
#include "backends/sdl/SdlSceneRenderer.h"
#include "engine/PanelPixels.h"

using namespace sdl_pixels;

// Leaves the rectangles of segment k in pieces_ from pieceFirst_[k] up to pieceFirst_[k + 1],
// where PaintLayer picks them up while skipCovered_ is set. The result holds for the segments_ and
// layers_ it was worked out from. A segment that is wholly covered gets an empty range.
void SceneRenderer::FindShownPieces() {
    // A pixel that an opaque segment of a later layer covers is painted over by it whatever lies
    // under it (the segment writes every pixel it covers, reading none), so an earlier segment
    // leaves it alone: the board's well under a full board of sand is not painted at all. Each
    // segment is cut, at the rows where the later segments over it begin and end, into the
    // rectangles none of them covers.
    pieces_.clear();
    // One entry more than there are segments: the last segment's range needs an end too, which is
    // filled in after the loop.
    pieceFirst_.assign(segments_.size() + 1, 0);
    std::vector<std::size_t> over;
    std::vector<int> cuts;
    std::vector<std::pair<int, int>> covered;
    std::size_t layerOf = 0;
    for (std::size_t k = 0; k < segments_.size(); ++k) {
        while (layerOf < layers_.size() && k >= layers_[layerOf].segLast) ++layerOf;
        // Only segments past the end of k's own layer can cover it; those of the same layer do not
        // count. layerOf only moves forward, so the layers have to lie in the order of their
        // segments. A segment past the last layer gets an empty search and is shown whole.
        const std::size_t later = layerOf < layers_.size() ? layers_[layerOf].segLast : segments_.size();
        const Segment& s = segments_[k];
        pieceFirst_[k] = pieces_.size();
        over.clear();
        cuts.assign({s.y0, s.y1});
        for (std::size_t o = later; o < segments_.size(); ++o) {
            const Segment& t = segments_[o];
            // Ranges are half-open, so segments that merely touch do not overlap: one ending at
            // row 20 leaves one starting at row 20 alone.
            if (t.y1 <= s.y0 || t.y0 >= s.y1 || t.x1 <= s.x0 || t.x0 >= s.x1) continue;
            over.push_back(o);
            // Only edges strictly inside the segment become cuts, so the first and last cut stay
            // s.y0 and s.y1. Rows 0 to 30 under a segment of rows 10 to 50 give the cuts 0, 10,
            // 30.
            if (t.y0 > s.y0) cuts.push_back(t.y0);
            if (t.y1 < s.y1) cuts.push_back(t.y1);
        }
        if (over.empty()) {
            pieces_.push_back({s.x0, s.y0, s.x1, s.y1});
            continue;
        }
        std::sort(cuts.begin(), cuts.end());
        // Covering segments that share an edge add the same cut twice, which would make a band of
        // no height.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int ya = cuts[c], yb = cuts[c + 1];
            covered.clear();
            // No covering segment begins or ends inside a band, so each one spans the band's full
            // height or misses it altogether.
            for (const std::size_t o : over)
                if (segments_[o].y0 <= ya && segments_[o].y1 >= yb) covered.emplace_back(segments_[o].x0, segments_[o].x1);
            std::sort(covered.begin(), covered.end());
            // Sweeps the band from left to right; x is the first column not yet known to be
            // covered or shown. For columns 0 to 100 under 20 to 50 and 40 to 60, it shows 0 to
            // 20, moves x to 50 and then 60, and shows 60 to 100 at the end.
            int x = s.x0;
            const auto shown = [&](int x0, int x1) {
                if (x1 <= x0) return;
                // One taller piece where the band above left the same columns showing.
                for (std::size_t q = pieces_.size(); q-- > pieceFirst_[k];) {
                    PixelRect& p = pieces_[q];
                    // Only a piece that ends exactly at ya can grow, so the search gives up at one
                    // ending higher. A merge not made costs one more rectangle; the pixels painted
                    // are the same.
                    if (p.y1 < ya) break;
                    if (p.y1 == ya && p.x0 == x0 && p.x1 == x1) {
                        p.y1 = yb;
                        return;
                    }
                }
                pieces_.push_back({x0, ya, x1, yb});
            };
            for (const auto& [c0, c1] : covered) {
                if (c0 > x) shown(x, std::min(c0, s.x1));
                x = std::max(x, c1);
                if (x >= s.x1) break;
            }
            if (x < s.x1) shown(x, s.x1);
        }
    }
    pieceFirst_[segments_.size()] = pieces_.size();
}

// Copies the layer's opaque segments first, then lays its loose rectangles over them, which may be
// translucent and so need the pixels below to be final. Segments are cut to frameClip_, while
// loose rectangles go through PaintRect and are cut to clip_.
void SceneRenderer::PaintLayer(const Layer& layer) {
    // SDL queues its drawing; what is queued has to reach the surface before pixels are written by
    // hand, or it would land on top of them later.
    SDL_RenderFlush(renderer_);
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    const PixelRect& f = frameClip_;
    const auto rowAt = [&](int y) { return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch); };
    // A segment's rows are all one row, made of its runs once for the runs it was worked out with
    // (its part on the surface) and kept: each row of its pieces is then one copy.
    for (std::size_t k = layer.segFirst; k < layer.segLast; ++k) {
        const Segment& s = segments_[k];
        // The kept row is cut to the surface and not to the frame's clip, so that it still serves
        // when only the clip has changed.
        const int rx0 = std::max(s.x0, 0), rx1 = std::min(s.x1, direct_->w);
        if (rx1 <= rx0 || s.y1 <= f.y0 || s.y0 >= f.y1) continue;
        if (segmentRowAt_[k] == kNoRow) {
            // Kept as an offset, not a pointer: the resize for the next segment may move the whole
            // buffer. For the same reason, made and row are taken only after the resize.
            segmentRowAt_[k] = segmentRows_.size();
            segmentRows_.resize(segmentRows_.size() + static_cast<std::size_t>(rx1 - rx0));
            std::uint32_t* made = segmentRows_.data() + segmentRowAt_[k];
            // The row is later copied whole, so the runs from s.first to s.last have to fill the
            // segment without gaps. Their colour turns from RGBA to opaque ARGB: 0x336699FF
            // becomes 0xFF336699.
            for (std::size_t r = s.first; r < s.last; ++r) {
                const Run& run = runs_[r];
                const int a = std::max(run.x0, rx0), b = std::min(run.x1, rx1);
                if (b > a) FillPixels(made + (a - rx0), b - a, 0xFF000000u | (run.rgba >> 8));
            }
        }
        const std::uint32_t* row = segmentRows_.data() + segmentRowAt_[k];
        // Has to be a named variable that outlives the span below, which only points at it when
        // covered parts are not skipped.
        const PixelRect whole{s.x0, s.y0, s.x1, s.y1};
        const std::span<const PixelRect> shown =
            skipCovered_ ? std::span<const PixelRect>(pieces_).subspan(pieceFirst_[k], pieceFirst_[k + 1] - pieceFirst_[k])
                         : std::span<const PixelRect>(&whole, 1);
        for (const PixelRect& p : shown) {
            const int y0 = std::max(p.y0, f.y0), y1 = std::min(p.y1, f.y1);
            // rx0 and rx1 bound the copy as well because row holds nothing outside them; its first
            // pixel belongs to column rx0, hence the offset x0 - rx0 in the copy.
            const int x0 = std::max({p.x0, f.x0, rx0}), x1 = std::min({p.x1, f.x1, rx1});
            if (y1 <= y0 || x1 <= x0) continue;
            const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
            for (int y = y0; y < y1; ++y) std::memcpy(rowAt(y) + x0, row + (x0 - rx0), bytes);
        }
    }
    for (std::size_t k = layer.looseFirst; k < layer.looseLast; ++k) PaintRect(loose_[k].x0, loose_[k].y0, loose_[k].x1, loose_[k].y1, loose_[k].rgba);
}

// Fills the box with argb, written as it is without blending, in the gaps that the segments leave
// on each row. The pixels under segments keep their old content, so this relies on the segments
// being painted afterwards.
void SceneRenderer::PaintBackground(int x0, int y0, int x1, int y1, std::uint32_t argb) {
    x0 = std::max(x0, frameClip_.x0);
    y0 = std::max(y0, frameClip_.y0);
    x1 = std::min(x1, frameClip_.x1);
    y1 = std::min(y1, frameClip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    // Pixels an opaque grain will cover anyway are left alone: on a full board that is most of
    // the well, and the fill is what a frame spends most of its time on.
    // Found again only when the runs or the box are new.
    const PixelRect box{x0, y0, x1, y1};
    // rowSpans_ depends on segments_ as well as on the box, but only the box is compared here:
    // whoever changes the segments has to reset rowSpansKept_, or the gaps of the old ones are
    // filled.
    if (!rowSpansKept_ || box != rowSpansFor_) {
        if (rowSpans_.size() != static_cast<std::size_t>(direct_->h)) rowSpans_.assign(static_cast<std::size_t>(direct_->h), {});
        // Only the rows of this box are emptied. Others may hold spans of an earlier box, but they
        // are not read: a different box comes through here again first.
        for (int y = y0; y < y1; ++y) rowSpans_[static_cast<std::size_t>(y)].clear();
        for (const Segment& s : segments_) {
            const int sy0 = std::max(s.y0, y0), sy1 = std::min(s.y1, y1);
            const int sx0 = std::max(s.x0, x0), sx1 = std::min(s.x1, x1);
            if (sx1 <= sx0) continue;
            for (int y = sy0; y < sy1; ++y) rowSpans_[static_cast<std::size_t>(y)].emplace_back(sx0, sx1);
        }
        for (int y = y0; y < y1; ++y) {
            auto& spans = rowSpans_[static_cast<std::size_t>(y)];
            // The fill below walks the spans from left to right and needs them in order of their
            // start; the check saves the sort for rows already in order.
            if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
        }
        rowSpansFor_ = box;
        rowSpansKept_ = true;
    }
    auto* base = static_cast<std::uint8_t*>(direct_->pixels);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * direct_->pitch);
        const auto& spans = rowSpans_[static_cast<std::size_t>(y)];
        if (spans.empty()) {
            FillPixels(row + x0, x1 - x0, argb);
            continue;
        }
        int x = x0;
        for (const auto& [a, b] : spans) {
            if (a > x) FillPixels(row + x, a - x, argb);
            // Spans may overlap or lie inside one another, so x must not move back: after 10 to
            // 60, a span of 20 to 30 leaves it at 60.
            x = std::max(x, b);
        }
        if (x < x1) FillPixels(row + x, x1 - x, argb);
    }
}
// Works on the surface within clip_, with rgba as 0xRRGGBBAA and not premultiplied. It does not
// flush SDL's queue itself: PaintLayer and PaintRoundedRect do that before they call it.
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
        BlendFill(row + x0, x1 - x0, sr, sg, sb, keep);
    }
}

// Paints color through a mask of one cover byte per pixel, stretched to the box w by h at x, y and
// cut to clip_. Cover is multiplied by the colour's alpha. The spans count in mask pixels, so they
// help only where box and mask have the same size; any other case goes pixel by pixel.
void SceneRenderer::PaintMask(int x, int y, int w, int h, const std::uint8_t* mask, int maskW, int maskH, SDL_Color color,
                              const Spans* spans) {
    if (w <= 0 || h <= 0 || maskW <= 0 || maskH <= 0 || color.a == 0) return;
    SDL_RenderFlush(renderer_);
    const int x0 = std::max(x, clip_.x0), y0 = std::max(y, clip_.y0);
    const int x1 = std::min(x + w, clip_.x1), y1 = std::min(y + h, clip_.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t solid = 0xFF000000u | (Uint32{color.r} << 16) | (Uint32{color.g} << 8) | color.b;
    if (spans && w == maskW && h == maskH) {
        // 1:1, as text mostly is: only the stretches that have ink. Long solid ones are filled;
        // the rest, with the short gaps between them (no cover there: the pixels stay as they
        // are), go to the blend in one piece, so that it can take four pixels at a time.
        constexpr int kLongSolid = 16;
        for (int py = y0; py < y1; ++py) {
            const int sy = py - y;
            const std::uint8_t* src = mask + static_cast<std::ptrdiff_t>(sy) * maskW;
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(direct_->pixels) + static_cast<std::ptrdiff_t>(py) * direct_->pitch);
            int from = 0, to = 0;  // the piece waiting for the blend, [from, to)
            const auto blendPiece = [&] {
                if (to > from) BlendCover(row + from, src + (from - x), to - from, solid & 0xFFFFFFu, color.a);
                from = to = 0;
            };
            // rowFirst holds where each row's spans begin, and the next row's entry is where they
            // end. Within a row they have to run from left to right, since the waiting piece only
            // grows to the right.
            for (std::uint32_t k = spans->rowFirst[static_cast<std::size_t>(sy)]; k < spans->rowFirst[static_cast<std::size_t>(sy) + 1]; ++k) {
                const auto& sp = spans->spans[k];
                const int a = std::max(x + sp.x0, x0), b = std::min(x + sp.x1, x1);
                if (b <= a) continue;
                // Full cover is not enough for a plain fill: with a translucent colour the old
                // pixels still show through, so such a stretch goes to the blend.
                if (sp.solid && color.a == 255 && b - a >= kLongSolid) {
                    // Closes the waiting piece before the fill. Left open, it would stretch across
                    // the filled pixels to the next span and blend them a second time.
                    blendPiece();
                    FillPixels(row + a, b - a, solid);
                    continue;
                }
                // from equal to to means that nothing is waiting, so a new piece starts here;
                // otherwise the piece grows over the gap up to this span.
                if (to <= from) from = a;
                to = b;
            }
            blendPiece();
        }
        return;
    }
    // Nearest source column of each painted one (the identity at 1:1).
    columns_.resize(static_cast<std::size_t>(x1 - x0));
    // A mask 4 wide in a box 8 wide is read at columns 0, 0, 1, 1, 2, 2, 3, 3. As px - x stays
    // below w, the result stays below maskW; the product is taken in long long so that large sizes
    // do not overflow.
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
            // Both shares are summed before the one division. As a + keep is 255, the sum is at
            // most 255 * 255 and no channel can spill into the next. White at a = 128 over black
            // gives 255 * 128 / 255 = 128.
            const std::uint32_t d = row[px], keep = 255 - a;
            row[px] = 0xFF000000u | (Div255(cr * a + ((d >> 16) & 0xFF) * keep) << 16) |
                      (Div255(cg * a + ((d >> 8) & 0xFF) * keep) << 8) | Div255(cb * a + (d & 0xFF) * keep);
        }
    }
}

// Draws from a copy already scaled to exactly w by h, so the loop below runs at 1:1. Clipping cuts
// only what is painted, not what is scaled: a box partly outside clip_ still uses the copy of the
// full size.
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
        // One tinted version is kept for each picture and size, so two tints used in turn are
        // worked out again each time. The size is compared too, because tinted is still empty
        // before the first use.
        if (scaled->tint != tint || scaled->tinted.size() != scaled->pixels.size()) {
            // Colour and alpha modulation of premultiplied pixels, kept until the tint changes.
            scaled->tinted.resize(scaled->pixels.size());
            const std::uint32_t mr = mod.r, mg = mod.g, mb = mod.b, ma = mod.a;
            // Colour is multiplied by the tint's colour and by its alpha, as it has to stay
            // premultiplied. A red of 200 with mr and ma at 128 becomes 100, then 50.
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
    // The spans were found on the untinted pixels and still fit: a tint only multiplies, so empty
    // pixels stay empty, and with mod.a at 255 the alpha does not change.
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
                // The source is premultiplied and added as it is; only the old pixel is scaled.
                // 0x80800000 over white has keep 127: red is 128 + 127 = 255, green and blue 127.
                // The cap at 255 stops a sum from carrying into the neighbouring channel.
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
    const PanelPixels p = PanelPixels::Of(x0, y0, x1, y1, radius);
    if (p.Empty()) return;
    const std::uint32_t rgba = (Uint32{color.r} << 24) | (Uint32{color.g} << 16) | (Uint32{color.b} << 8) | color.a;
    if (p.diameter == 0) {
        PaintRect(p.x0, p.y0, p.x1, p.y1, rgba);
        return;
    }
    const int size = p.diameter, lead = p.Lead(), trail = p.Trail();
    // The middle takes the full height; the two strips beside it leave out the corners. With lead
    // and trail at 4, a panel 40 by 40 gets columns 4 to 36 whole, and columns 0 to 4 and 36 to 40
    // in rows 4 to 36. An overlap would show as a darker band in a translucent colour.
    PaintRect(p.x0 + lead, p.y0, p.x1 - trail, p.y1, rgba);
    PaintRect(p.x0, p.y0 + lead, p.x0 + lead, p.y1 - trail, rgba);
    PaintRect(p.x1 - trail, p.y0 + lead, p.x1, p.y1 - trail, rgba);
    const std::vector<std::uint8_t>& disc = DiscMaskOf(size);
    const Spans& discSpans = DiscSpansOf(size);
    // Each corner is one part of the disc: painted through a clip, the disc placed so that part
    // lands in the corner.
    const PixelRect saved = clip_;
    const auto corner = [&](int cx0, int cy0, int w, int h, int discX, int discY) {
        // Cut against the saved clip, not the current one, which still holds the corner before.
        clip_ = {std::max(saved.x0, cx0), std::max(saved.y0, cy0), std::min(saved.x1, cx0 + w), std::min(saved.y1, cy0 + h)};
        if (clip_.x1 > clip_.x0 && clip_.y1 > clip_.y0) PaintMask(discX, discY, size, size, disc.data(), size, size, color, &discSpans);
    };
    corner(p.x0, p.y0, lead, lead, p.x0, p.y0);
    // With the right edge at 40, diameter 8 and trail 4, the disc starts at column 32 and the clip
    // shows 36 to 40, which is the disc's right half.
    corner(p.x1 - trail, p.y0, trail, lead, p.x1 - size, p.y0);
    corner(p.x0, p.y1 - trail, lead, trail, p.x0, p.y1 - size);
    corner(p.x1 - trail, p.y1 - trail, trail, trail, p.x1 - size, p.y1 - size);
    clip_ = saved;
}

// Returns the copy of the picture at w by h, made on first use and kept in scaled_, or null when
// the picture has no size or fewer pixels than its size asks for. The key is the picture's address
// and the size; its pixels are not compared. w and h have to be positive, which PaintPicture
// checks first. The entry can be changed because the tinted version is stored in it.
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
            // Clamped before the half is added, so the largest value is 255.5, which is cut to 255
            // and fits its byte.
            const auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
            return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
        };
        // Bilinear between pixel centres, in premultiplied colour so transparent edges do not darken.
        const float fx = static_cast<float>(sw) / static_cast<float>(w), fy = static_cast<float>(sh) / static_cast<float>(h);
        for (int y = 0; y < h; ++y) {
            // Halving 4 rows to 2 has fy = 2: row 0 reads at 0.5, midway between rows 0 and 1, and
            // row 1 at 2.5. When enlarging, the outer rows would fall outside the picture (-0.25
            // for 2 rows made 4), so the clamp repeats the edge.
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
        // Has to come before the move into scaled_, because it reads the alpha from made.pixels.
        BuildSpans(made.spans, w, h, [&](int x, int y) {
            return made.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] >> 24;
        });
        it = scaled_.emplace(key, std::move(made)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

// Spans of the mask that DiscMaskOf gives for the same diameter, so the two can be handed to
// PaintMask together. Both are kept per diameter, as the colour plays no part in them.
const SceneRenderer::Spans& SceneRenderer::DiscSpansOf(int diameter) {
    auto it = discSpans_.find(diameter);
    if (it != discSpans_.end()) return it->second;
    const std::vector<std::uint8_t>& mask = DiscMaskOf(diameter);
    Spans spans;
    const std::size_t d = static_cast<std::size_t>(diameter);
    BuildSpans(spans, diameter, diameter, [&](int x, int y) { return mask[static_cast<std::size_t>(y) * d + static_cast<std::size_t>(x)]; });
    return discSpans_.emplace(diameter, std::move(spans)).first->second;
}

const std::vector<std::uint8_t>& SceneRenderer::DiscMaskOf(int diameter) {
    auto it = discMasks_.find(diameter);
    if (it != discMasks_.end()) return it->second;
    const int size = diameter;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float r = 0.5f * static_cast<float>(diameter);  // an odd disc's centre is a pixel's centre
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            // Cover falls from 1 to 0 over one pixel's width around the edge. With diameter 8, r
            // is 4: pixel (0, 0) is 4.95 from the centre and gets 0, while (1, 1) at 3.54 gets
            // 0.96, stored as 246.
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            mask[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(cover * 255.0f + 0.5f);
        }
    return discMasks_.emplace(diameter, std::move(mask)).first->second;
}
