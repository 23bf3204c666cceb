// The painter's shortcuts (whole tiles skipped or filled from one sample, a star's triangles
// measured only where they can matter) must give the very pixels of measuring every pixel
// against the plain distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "scene/Pictures.h"

namespace {

using namespace pictures;

constexpr float kPi = 3.14159265f;

// Triangle distance as written first: three edges, each rooted.
float PlainTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    const float vx[3] = {ax, bx, cx}, vy[3] = {ay, by, cy};
    float d = 1e9f;
    float s = 1.0f;
    for (int i = 0, j = 2; i < 3; j = i, ++i) {
        const float ex = vx[j] - vx[i], ey = vy[j] - vy[i];
        const float wx = x - vx[i], wy = y - vy[i];
        const float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        d = std::min(d, std::sqrt((wx - ex * h) * (wx - ex * h) + (wy - ey * h) * (wy - ey * h)));
        const bool c1 = y >= vy[i], c2 = y < vy[j], c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * d;
}

// A star as the minimum over all ten triangles, corners worked out at every point.
float PlainStar(float x, float y, float cx, float cy, float outer, float inner) {
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float t0 = -kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
        const float t1 = t0 + kPi / 5, tm = t0 - kPi / 5;
        d = std::min(d, PlainTriangle(x, y, cx, cy, cx + outer * std::cos(t0), cy + outer * std::sin(t0), cx + inner * std::cos(t1),
                                      cy + inner * std::sin(t1)));
        d = std::min(d, PlainTriangle(x, y, cx, cy, cx + inner * std::cos(tm), cy + inner * std::sin(tm), cx + outer * std::cos(t0),
                                      cy + outer * std::sin(t0)));
    }
    return d;
}

using Field = std::function<float(float, float)>;

// Every pixel measured: a steepness no tile can clear, and a plain function with no shortcuts.
PictureRef PaintedPixelByPixel(int w, int h, const Field& field, Color color) {
    Painter p(w, h, "reference");
    p.Paint(field, color, 1e9f);
    return p.Finish();
}

struct Case {
    std::string name;
    int width, height;
    std::function<void(Painter&)> paint;  // with every shortcut the painter takes
    Field plain;                          // the same field, measured plainly
    Color color;
};

TEST(Painter, ShortcutsGiveThePixelsOfMeasuringEveryPixel) {
    const Color gold = Color::Hex(0xF6C945), half{1, 1, 1, 0.6f};
    const auto stripes = [](float x, float y) {
        const float u = std::fmod(x + y + 10.0f, 0.08f) - 0.04f;
        return std::max(std::fabs(u) - 0.014f, Box(x, y, 0.5f, 0.09375f, 0.5f, 0.09375f, 0.02f));
    };
    const Case cases[] = {
        {"a large star, thin spokes inside", 256, 256, [&](Painter& p) { p.Paint(Star(0.5f, 0.5f, 0.48f, 0.26f), gold); },
         [](float x, float y) { return PlainStar(x, y, 0.5f, 0.5f, 0.48f, 0.26f); }, gold},
        {"a grown star off centre", 96, 96, [&](Painter& p) { p.Paint(Star(0.8f, 0.13f, 0.11f, 0.045f, 0.02f), gold); },
         [](float x, float y) { return PlainStar(x, y, 0.8f, 0.13f, 0.11f, 0.045f) - 0.02f; }, gold},
        {"stripes, steeper than a distance", 512, 96, [&](Painter& p) { p.Paint(stripes, half, 1.5f); }, stripes, half},
        {"an open arc stroke", 96, 96, [&](Painter& p) { p.Paint([](float x, float y) { return Arc(x, y, 0.5f, 0.52f, 0.24f, 0.05f, 80, 390); }, gold); },
         [](float x, float y) { return Arc(x, y, 0.5f, 0.52f, 0.24f, 0.05f, 80, 390); }, gold},
        {"a disc past the edge of a ragged canvas", 61, 37,
         [&](Painter& p) { p.Paint([](float x, float y) { return Circle(x, y, 0.9f, 0.1f, 0.45f); }, gold); },
         [](float x, float y) { return Circle(x, y, 0.9f, 0.1f, 0.45f); }, gold},
    };
    for (const Case& c : cases) {
        Painter fast(c.width, c.height, "fast");
        c.paint(fast);
        const PictureRef got = fast.Finish();
        const PictureRef want = PaintedPixelByPixel(c.width, c.height, c.plain, c.color);
        ASSERT_EQ(got->pixels.size(), want->pixels.size()) << c.name;
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < want->pixels.size(); ++i)
            if (got->pixels[i] != want->pixels[i] && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << c.name << ": first at x " << first % static_cast<std::size_t>(c.width) << ", y "
                                 << first / static_cast<std::size_t>(c.width);
    }
}

}  // namespace
