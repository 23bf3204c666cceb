// Pixel arithmetic and the draw lists shared by the scene renderer's two halves: the SDL
// renderer path and the direct painting into the offscreen memory surface.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>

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

