// Pixel arithmetic and the draw lists shared by the scene renderer's two halves: the SDL
// renderer path and the direct painting into the offscreen memory surface.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "backends/sdl/SdlSceneRenderer.h"

namespace sdl_pixels {

inline SDL_Color Sdl(Rgba8 c) { return {c.r, c.g, c.b, c.a}; }

inline SDL_Color ToSdl(Color c, float alpha) {
    // Rounds half up as lround would for these non-negative values, without a library call per grain.
    const auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
}

// The spans of a w × h grid whose pixel alphas alphaAt(x, y) gives (see Spans).
template <typename Spans, typename AlphaAt>
inline void BuildSpans(Spans& out, int w, int h, AlphaAt alphaAt) {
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

#if defined(__SSE2__)
namespace simd {
// Div255 in each of eight 16-bit lanes.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
// The channels r, g, b of two pixels in 16-bit lanes, in the order a pixel's bytes unpack to
// (blue lowest), alpha 0.
inline __m128i TwoPixels(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    const auto R = static_cast<short>(r), G = static_cast<short>(g), B = static_cast<short>(b);
    return _mm_set_epi16(0, R, G, B, 0, R, G, B);
}
}  // namespace simd
#endif

// n pixels of `row` under colour rgb (0x00RRGGBB) at the coverage cover[i] scaled by alpha (0 to
// 255): each channel Div255(colour × a + pixel × (255 - a)), with a = cover (alpha 255) or
// Div255(cover × alpha); the result opaque. Four pixels at a time where the processor has SSE2,
// with the very same arithmetic in 16-bit lanes (no product of two bytes overflows one).
inline void BlendCover(std::uint32_t* row, const std::uint8_t* cover, int n, std::uint32_t rgb, std::uint32_t alpha) {
    const std::uint32_t cr = (rgb >> 16) & 0xFF, cg = (rgb >> 8) & 0xFF, cb = rgb & 0xFF;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colour = simd::TwoPixels(cr, cg, cb);
    const __m128i scale = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i solid = _mm_set1_epi32(static_cast<int>(0xFF000000u | rgb));
    for (; i + 4 <= n; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, cover + i, sizeof four);
        // No cover leaves the pixels as they are, full cover (at full alpha) gives the colour:
        // the arithmetic's own results, without it (text is mostly one or the other).
        if (four == 0) continue;
        if (four == 0xFFFFFFFFu && alpha == 255) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), solid);
            continue;
        }
        __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
        if (alpha != 255) a = simd::Div255(_mm_mullo_epi16(a, scale));
        const __m128i pairs = _mm_unpacklo_epi16(a, a);
        const __m128i a01 = _mm_unpacklo_epi32(pairs, pairs), a23 = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = simd::Div255(_mm_add_epi16(_mm_mullo_epi16(colour, a01), _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, a01))));
        const __m128i hi = simd::Div255(_mm_add_epi16(_mm_mullo_epi16(colour, a23), _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, a23))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i) {
        if (cover[i] == 0) continue;
        const std::uint32_t a = alpha == 255 ? cover[i] : Div255(cover[i] * alpha);
        const std::uint32_t d = row[i], keep = 255 - a;
        row[i] = 0xFF000000u | (Div255(cr * a + ((d >> 16) & 0xFF) * keep) << 16) | (Div255(cg * a + ((d >> 8) & 0xFF) * keep) << 8) |
                 Div255(cb * a + (d & 0xFF) * keep);
    }
}

// n pixels of `row` under a translucent fill: premultiplied channels sr, sg, sb (each Div255 of
// the colour × its alpha) plus Div255(pixel × keep) each, the result opaque; SSE2 as above.
inline void BlendFill(std::uint32_t* row, int n, std::uint32_t sr, std::uint32_t sg, std::uint32_t sb, std::uint32_t keep) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i source = simd::TwoPixels(sr, sg, sb);
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = _mm_add_epi16(source, simd::Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k)));
        const __m128i hi = _mm_add_epi16(source, simd::Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t d = row[i];
        row[i] = 0xFF000000u | ((sr + Div255(((d >> 16) & 0xFF) * keep)) << 16) | ((sg + Div255(((d >> 8) & 0xFF) * keep)) << 8) |
                 (sb + Div255((d & 0xFF) * keep));
    }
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

}  // namespace sdl_pixels

