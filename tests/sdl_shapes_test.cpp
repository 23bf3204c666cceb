// Rounded panels as the screen shows them: pills, circles and rounded cards at odd and even pixel
// sizes, painted by both of SDL's ways of drawing (straight into a memory surface, and through the
// software renderer as the window draws), then measured row by row and column by column against the
// true shape.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlSceneRenderer.h"
#include "engine/Engine.h"
#include "engine/FixedScreen.h"
#include "tests/TestSupport.h"

namespace {

constexpr int kWidth = 1000, kHeight = 800;  // one layout unit is one pixel
constexpr int kColumns = 5, kCell = 200;      // a shape to each cell of a grid

struct Shape {
    const char* what;
    Vector2 offset;  // of its centre from its cell's, layout units (y up)
    Vector2 size;    // layout units = pixels
    float radius;    // corner radius asked for
    int boxW, boxH;  // the whole-pixel box it must fill
    float rho;       // the corner radius it must show, in pixels
    float alpha = 1.0f;
};

// Sizes odd and even, on whole and half pixels and off them; the pills and circles ask for half their height.
const Shape kShapes[] = {
    {"pill 120x41 (a Home button)", {0, 0}, {120, 41}, 20.5f, 120, 41, 20.5f},
    {"pill 121x41", {0, 0}, {121, 41}, 20.5f, 121, 41, 20.5f},
    {"pill 120x40", {0, 0}, {120, 40}, 20.0f, 120, 40, 20.0f},
    {"pill 57x23 (a close pill)", {0, 0}, {57, 23}, 11.5f, 57, 23, 11.5f},
    {"circle 41", {0, 0}, {41, 41}, 20.5f, 41, 41, 20.5f},
    {"circle 40", {0, 0}, {40, 40}, 20.0f, 40, 40, 20.0f},
    {"circle 25", {0, 0}, {25, 25}, 12.5f, 25, 25, 12.5f},
    {"circle 9", {0, 0}, {9, 9}, 4.5f, 9, 9, 4.5f},
    {"circle 63 (a tutorial step)", {0, 0}, {63, 63}, 31.5f, 63, 63, 31.5f},
    {"circle 41 asked too round", {0, 0}, {41, 41}, 60.0f, 41, 41, 20.5f},
    {"pill 41 high off the pixel grid", {0.3f, 0.2f}, {100, 41}, 20.5f, 100, 41, 20.5f},
    {"pill 40.6 high", {0, 0}, {100, 40.6f}, 20.3f, 100, 40, 20.0f},
    {"pill 41.4 high", {0, 0}, {100, 41.4f}, 20.7f, 100, 42, 21.0f},
    {"card 81x41, radius 8", {0, 0}, {81, 41}, 8.0f, 81, 41, 8.0f},
    {"card 160x97, radius 24", {0, 0}, {160, 97}, 24.0f, 160, 97, 24.0f},
    {"tall pill 31x90", {0, 0}, {31, 90}, 15.5f, 31, 90, 15.5f},
    {"half-clear pill 140x45", {0, 0}, {140, 45}, 22.5f, 140, 45, 22.5f, 0.5f},
    {"half-clear circle 33", {0, 0}, {33, 33}, 16.5f, 33, 33, 16.5f, 0.5f},
};

Vector2 CellCentre(int n) {
    return {static_cast<float>(kCell * (n % kColumns) + kCell / 2 - kWidth / 2), static_cast<float>(kHeight / 2 - kCell * (n / kColumns) - kCell / 2)};
}

// A panel of rounded corners: every point within rho of the inner rectangle [rho, w - rho] x
// [rho, h - rho]. Its width along the line at height y (from its top edge), in pixels.
double ChordAt(double y, double w, double h, double rho) {
    const double dy = std::max({0.0, rho - y, y - (h - rho)});
    if (dy >= rho) return 0.0;
    return w - 2.0 * (rho - std::sqrt(rho * rho - dy * dy));
}

// How far a point lies inside that panel's edge (negative outside).
double Depth(double x, double y, double w, double h, double rho) {
    const double dx = std::max({0.0, rho - x, x - (w - rho)}), dy = std::max({0.0, rho - y, y - (h - rho)});
    return std::min({x, w - x, y, h - y, rho - std::hypot(dx, dy)});
}

struct Painted {
    std::vector<double> cover;  // 0..1 per pixel of the box around the shape
    int x0 = 0, y0 = 0, w = 0, h = 0;
    double At(int x, int y) const { return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
};

class RoundedPanels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Services services;
        services.audio = &audio;
        engine = std::make_unique<Engine>(services, screen);
        engine->LoadScene([](Scene& s) {
            SceneObject& canvas = s.CreateObject("canvas");
            canvas.AddComponent<UiCanvas>().referenceSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
            int n = 0;
            for (const Shape& shape : kShapes) {
                SceneObject& o = s.CreateObject("shape" + std::to_string(n), &canvas);
                o.SetLocalPosition(CellCentre(n++) + shape.offset);
                auto& img = o.AddComponent<UiImage>();
                img.size = shape.size;
                img.cornerRadius = shape.radius;
                img.color = Color{1, 1, 1, shape.alpha};
            }
        });
        engine->RunFrame(kHeadlessFrameSeconds);
        std::string error;
        fonts = FontSet::Open(&error);
        ASSERT_TRUE(fonts) << error;
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        scene = std::make_unique<SceneRenderer>(renderer, *fonts);
        if (GetParam()) scene->SetDirectSurface(surface);
        scene->Draw(*engine, kWidth, kHeight, ViewTransform{});
        SDL_RenderFlush(renderer);
    }
    void TearDown() override {
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    int Green(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        return static_cast<int>((reinterpret_cast<const std::uint32_t*>(row)[x] >> 8) & 0xFF);
    }
    // The shape's coverage in the box of every pixel that differs from the background around it,
    // scaled so that its centre (wholly inside) is 1.
    Painted Measure(int n) {
        const Vector2 at = CellCentre(n) + kShapes[n].offset;
        const int cx = kWidth / 2 + static_cast<int>(std::lround(at.x));
        const int cy = kHeight / 2 - static_cast<int>(std::lround(at.y));
        const int reach = kCell / 2 - 1;
        background = Green(cx - reach, cy - reach);
        const int full = Green(cx, cy);
        int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x)
                if (Green(x, y) != background) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        Painted p;
        if (x1 < x0 || full == background) return p;
        p.x0 = x0, p.y0 = y0, p.w = x1 - x0 + 1, p.h = y1 - y0 + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                p.cover.push_back(static_cast<double>(Green(x, y) - background) / static_cast<double>(full - background));
        return p;
    }

    FixedScreen screen{kWidth, kHeight};
    RecordingAudio audio;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<FontSet> fonts;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    int background = 0;
};

TEST_P(RoundedPanels, EveryShapeIsSymmetricAndAsRoundAsItsRadius) {
    for (int n = 0; n < static_cast<int>(std::size(kShapes)); ++n) {
        const Shape& shape = kShapes[n];
        SCOPED_TRACE(shape.what);
        const Painted p = Measure(n);
        ASSERT_EQ(p.w, shape.boxW);
        ASSERT_EQ(p.h, shape.boxH);
        // The same left and right, top and bottom (a pixel level of blending apart at most), and a
        // circle the same turned a quarter round.
        const double level = 2.5 / 255.0 / (shape.alpha > 0.75f ? 0.85 : 0.4);
        int unequal = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                unequal += std::abs(p.At(x, y) - p.At(p.w - 1 - x, y)) > level;
                unequal += std::abs(p.At(x, y) - p.At(x, p.h - 1 - y)) > level;
                if (p.w == p.h) unequal += std::abs(p.At(x, y) - p.At(y, x)) > level;
            }
        EXPECT_EQ(unequal, 0) << "pixels that differ from their mirror image";
        // Inside, one even colour: no part painted twice where the pieces of the panel meet.
        int uneven = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                if (Depth(x + 0.5, y + 0.5, p.w, p.h, shape.rho) >= 1.5) uneven += std::abs(p.At(x, y) - 1.0) > level;
        EXPECT_EQ(uneven, 0) << "inside pixels that are not the panel's colour";
        // Every row as wide and every column as tall as the true shape there: a straight run on a
        // circle's side, a sliced end or a corner of the wrong size each miss by most of a pixel.
        // The outermost rows and columns, where the edge runs along the pixel grid, are left out.
        std::ostringstream misses;
        const auto check = [&](const char* line, int n, int along, double w, double h, auto sum) {
            for (int k = 0; k < n; ++k) {
                const double centre = k + 0.5;
                const double dy = std::max({0.0, shape.rho - centre, centre - (h - shape.rho)});
                if (dy > 0.8 * shape.rho) continue;
                double ink = 0;
                for (int j = 0; j < along; ++j) ink += sum(j, k);
                const double want = ChordAt(centre, w, h, shape.rho);
                if (std::abs(ink - want) > 0.25) misses << " " << line << " " << k << ": " << ink << " for " << want << ";";
            }
        };
        check("row", p.h, p.w, p.w, p.h, [&](int j, int k) { return p.At(j, k); });
        check("column", p.w, p.h, p.h, p.w, [&](int j, int k) { return p.At(k, j); });
        EXPECT_EQ(misses.str(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothPainters, RoundedPanels, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "IntoTheSurface" : "ThroughTheRenderer"; });

}  // namespace
