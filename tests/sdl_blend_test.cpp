// The direct painter's blends, taken four pixels at a time where the processor allows, give every
// pixel exactly what the one-pixel rule gives: each coverage and alpha over pixels of every shade,
// in rows whose lengths leave one to three pixels over for the one-at-a-time tail.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/sdl/SdlPixels.h"

namespace {

using sdl_pixels::Div255;

// Channel c of a pixel.
std::uint32_t Ch(std::uint32_t px, int c) { return (px >> (8 * c)) & 0xFF; }

// A row of n pixels of many shades, no two neighbours alike.
std::vector<std::uint32_t> Shades(int n, std::uint32_t seed) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(n));
    std::uint32_t v = seed;
    for (auto& px : row) {
        v = v * 1664525u + 1013904223u;
        px = v;
    }
    return row;
}

TEST(SdlBlend, CoverageBlendsMatchTheOnePixelRuleAtEveryCoverAndAlpha) {
    const std::uint32_t colours[] = {0x00FFFFFFu, 0x00000000u, 0x00E84A5Fu, 0x0012C4A0u};
    const std::uint32_t alphas[] = {255, 254, 240, 140, 1};
    for (const int n : {256, 257, 258, 259}) {
        std::vector<std::uint8_t> cover(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) cover[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37) % 256);
        for (const std::uint32_t rgb : colours)
            for (const std::uint32_t alpha : alphas) {
                std::vector<std::uint32_t> row = Shades(n, rgb ^ alpha ^ static_cast<std::uint32_t>(n));
                const std::vector<std::uint32_t> before = row;
                sdl_pixels::BlendCover(row.data(), cover.data(), n, rgb, alpha);
                for (int i = 0; i < n; ++i) {
                    const std::uint32_t c = cover[static_cast<std::size_t>(i)], d = before[static_cast<std::size_t>(i)];
                    const std::uint32_t a = alpha == 255 ? c : Div255(c * alpha);
                    std::uint32_t want = 0;
                    for (int k = 0; k < 3; ++k) want |= Div255(Ch(rgb, k) * a + Ch(d, k) * (255 - a)) << (8 * k);
                    // The colour as the rule gives it (a pixel without cover keeps its own); a
                    // covered pixel comes out opaque.
                    const std::uint32_t got = row[static_cast<std::size_t>(i)];
                    ASSERT_EQ(got & 0xFFFFFFu, c == 0 ? d & 0xFFFFFFu : want) << "pixel " << i << " of " << n << ", cover " << c << ", alpha " << alpha;
                    ASSERT_TRUE(c == 0 || (got >> 24) == 0xFF)
                        << "pixel " << i << " of " << n << ", cover " << c << ", alpha " << alpha;
                }
            }
    }
}

TEST(SdlBlend, TranslucentFillsMatchTheOnePixelRuleAtEveryAlpha) {
    const std::uint32_t colours[] = {0x00FFFFFFu, 0x00000000u, 0x00E84A5Fu, 0x0012C4A0u};
    for (const int n : {64, 65, 66, 67})
        for (const std::uint32_t rgb : colours)
            for (std::uint32_t a = 1; a < 255; ++a) {
                const std::uint32_t sr = Div255(Ch(rgb, 2) * a), sg = Div255(Ch(rgb, 1) * a), sb = Div255(Ch(rgb, 0) * a);
                std::vector<std::uint32_t> row = Shades(n, rgb + a);
                const std::vector<std::uint32_t> before = row;
                sdl_pixels::BlendFill(row.data(), n, sr, sg, sb, 255 - a);
                for (int i = 0; i < n; ++i) {
                    const std::uint32_t d = before[static_cast<std::size_t>(i)], keep = 255 - a;
                    const std::uint32_t want = 0xFF000000u | ((sr + Div255(Ch(d, 2) * keep)) << 16) | ((sg + Div255(Ch(d, 1) * keep)) << 8) |
                                               (sb + Div255(Ch(d, 0) * keep));
                    ASSERT_EQ(row[static_cast<std::size_t>(i)], want) << "pixel " << i << " of " << n << ", alpha " << a;
                }
            }
}

}  // namespace
