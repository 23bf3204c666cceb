// The colour-blind look: its seven patterns, its palette under simulated colour blindness, and what
// both painters of the SDL backend draw with it on and off.
#include <SDL.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlOffscreen.h"
#include "backends/sdl/SdlSceneRenderer.h"
#include "engine/ColorBlindLook.h"
#include "scene/SceneKit.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

// ---- The patterns ----

TEST(ColorBlindPatterns, EachColourHasAPatternOfItsOwnThatShowsWithoutCovering) {
    constexpr int kSide = 24;  // a whole number of every pattern's tile
    std::array<std::set<std::pair<int, int>>, colorblind::kPatternCount> marked;
    for (int p = 0; p < colorblind::kPatternCount; ++p) {
        for (int r = -kSide / 2; r < kSide / 2; ++r)
            for (int c = -kSide / 2; c < kSide / 2; ++c)
                if (colorblind::IsMarked(p, r, c)) marked[static_cast<std::size_t>(p)].insert({r, c});
        const double share = static_cast<double>(marked[static_cast<std::size_t>(p)].size()) / (kSide * kSide);
        EXPECT_GE(share, 0.1) << "pattern " << p << " is too faint to read";
        EXPECT_LE(share, 0.55) << "pattern " << p << " hides its colour";
        // Shifted by less than a tile, a pattern is still itself: no two colours are one pattern
        // seen at another offset.
        for (int q = 0; q < p; ++q)
            for (int dr = 0; dr < 4; ++dr)
                for (int dc = 0; dc < 4; ++dc) {
                    bool same = true;
                    for (int r = 0; r < 12 && same; ++r)
                        for (int c = 0; c < 12 && same; ++c)
                            same = colorblind::IsMarked(p, r, c) == colorblind::IsMarked(q, r + dr, c + dc);
                    EXPECT_FALSE(same) << "patterns " << q << " and " << p << " match at offset " << dr << "," << dc;
                }
    }
    EXPECT_FALSE(colorblind::IsMarked(-1, 0, 0));
    EXPECT_FALSE(colorblind::IsMarked(7, 1, 1)) << "a colour outside the palette has no pattern";
}

// ---- The palette under simulated colour blindness ----

// Machado, Oliveira & Fernandes (2009), "A Physiologically-based Model for Simulation of Color
// Vision Deficiency", IEEE TVCG 15(6): the matrices for severity 1.0, applied to linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
constexpr Matrix kProtanopia{{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia{{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia{{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

using Lab = std::array<double, 3>;

double Linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The colour as seen under `m`, in CIE L*a*b* (D65 white).
Lab SeenAs(Color c, const Matrix& m) {
    const double in[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(m[static_cast<std::size_t>(i)][0] * in[0] + m[static_cast<std::size_t>(i)][1] * in[1] +
                                m[static_cast<std::size_t>(i)][2] * in[2],
                            0.0, 1.0);
    const double x = 0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2];
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = 0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2];
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The smallest CIE76 difference between any two of the colours under `m`.
double SmallestDifference(const std::vector<Color>& palette, const Matrix& m) {
    double least = 1e9;
    for (std::size_t i = 0; i < palette.size(); ++i)
        for (std::size_t j = i + 1; j < palette.size(); ++j) {
            const Lab a = SeenAs(palette[i], m), b = SeenAs(palette[j], m);
            least = std::min(least, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
        }
    return least;
}

TEST(ColorBlindPalette, TheSevenColoursStayApartUnderEachKindOfColourBlindness) {
    // The everyday palette comes to 19.8 (protanopia), 9.6 (deuteranopia: colours 0 and 2) and
    // 13.5 (tritanopia); the look's palette to 32.2, 32.3 and 32.3. A difference of 30 is two
    // colours that no one takes for each other; at 10 a glance can.
    constexpr double kFloor = 30.0;
    const std::vector<Color> everyday = scenekit::Palette();
    const std::vector<Color> look = scenekit::ColorBlindPalette();
    ASSERT_EQ(look.size(), everyday.size());
    const std::pair<const char*, const Matrix*> kinds[] = {
        {"protanopia", &kProtanopia}, {"deuteranopia", &kDeuteranopia}, {"tritanopia", &kTritanopia}};
    for (const auto& [name, matrix] : kinds) {
        const double before = SmallestDifference(everyday, *matrix);
        const double after = SmallestDifference(look, *matrix);
        EXPECT_GE(after, kFloor) << name;
        EXPECT_GT(after, before) << name;
        RecordProperty(std::string(name) + "_before", std::to_string(before));
        RecordProperty(std::string(name) + "_after", std::to_string(after));
    }
    constexpr Matrix kSighted{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_GE(SmallestDifference(look, kSighted), kFloor) << "and they stay apart for everyone else";
}

// ---- What the painters draw ----

struct Rgb {
    int r, g, b;
};
Rgb Split(std::uint32_t v) { return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)}; }
bool Near(Rgb px, Color c) {
    const auto to255 = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return std::abs(px.r - to255(c.r)) <= 2 && std::abs(px.g - to255(c.g)) <= 2 && std::abs(px.b - to255(c.b)) <= 2;
}
Color Shaded(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }
// Whether the pixel is one of a grain's three shades of `c`, plain or marked.
bool IsGrainOf(Rgb px, Color c, bool marked) {
    for (float s : {1.0f, 0.9f, 0.8f})
        if (Near(px, marked ? colorblind::MarkColor(Shaded(c, s)) : Shaded(c, s))) return true;
    return false;
}

// The window's way (the SDL renderer's calls, here into a software renderer) and the screenshot's
// (pixels painted straight into memory) of drawing one scene.
class Painter {
public:
    Painter(bool direct, std::string* error) {
        fonts_ = FontSet::Open(error);
        if (!fonts_) return;
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) return;
        scene_ = std::make_unique<SceneRenderer>(renderer_, *fonts_);
        if (direct) scene_->SetDirectSurface(surface_);
    }
    ~Painter() {
        scene_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool Ready() const { return scene_ != nullptr; }
    void Draw(const Engine& engine) {
        scene_->Draw(engine, 1080, 1920, ViewTransform{});
        SDL_RenderPresent(renderer_);
    }
    Rgb At(Vector2 p) const {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        return Split(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu);
    }

private:
    std::unique_ptr<FontSet> fonts_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
};

class ColorBlindDrawing : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->RunFrames(2);
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        for (SceneObject* o = &board->Object(); o; o = o->Parent()) o->SetActive(true);
        session->RunFrames(1);
        std::string error;
        painter = std::make_unique<Painter>(GetParam(), &error);
        ASSERT_TRUE(painter->Ready()) << error;
    }
    Vector2 ScreenOf(Vector2 world) { return session->GetEngine().MainCamera()->WorldToScreen(world); }
    Vector2 ScreenOf(int row, int col) { return ScreenOf(board->CellCoordinates()[row][col]); }
    // How many pixels of a square around `centre` (screen pixels) are near each of `colours`.
    std::vector<int> Count(Vector2 centre, int half, const std::vector<Color>& colours) {
        std::vector<int> n(colours.size(), 0);
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x) {
                const Rgb px = painter->At({centre.x + static_cast<float>(x), centre.y + static_cast<float>(y)});
                for (std::size_t k = 0; k < colours.size(); ++k) n[k] += Near(px, colours[k]);
            }
        return n;
    }

    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;
    std::unique_ptr<Painter> painter;
};

TEST_P(ColorBlindDrawing, EveryGrainShowsItsLookColourAndItsPatternOnlyWhileTheLookIsOn) {
    // Bands of each colour, wide enough for every pattern's tile, over rows 0 to 23.
    const auto colourOf = [](int, int c) { return (c / 12) % 7; };
    ASSERT_EQ(LaySand(*board, 24, colourOf), 24 * 85);
    Engine& engine = session->GetEngine();

    engine.SetColorBlindLook(false);
    painter->Draw(engine);
    for (int r = 0; r < 24; r += 5)
        for (int c = 0; c < 85; c += 7) {
            const Color everyday = board->pixelColors[static_cast<std::size_t>(colourOf(r, c))];
            ASSERT_TRUE(IsGrainOf(painter->At(ScreenOf(r, c)), everyday, false)) << "off: cell " << r << "," << c;
        }

    engine.SetColorBlindLook(true);
    painter->Draw(engine);
    int marks = 0;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 85; ++c) {
            const int k = colourOf(r, c);
            const Color look = board->colorBlindColors[static_cast<std::size_t>(k)];
            const bool marked = colorblind::IsMarked(k, r, c);
            const Rgb px = painter->At(ScreenOf(r, c));
            ASSERT_TRUE(IsGrainOf(px, look, marked)) << "on: cell " << r << "," << c << " drew " << px.r << "," << px.g << "," << px.b;
            ASSERT_FALSE(IsGrainOf(px, look, !marked)) << "on: cell " << r << "," << c;
            marks += marked;
        }
    EXPECT_GT(marks, 24 * 85 / 10);

    // The colour numbers, and with them every match, are the sand's own either way.
    for (int c = 0; c < 85; ++c) EXPECT_EQ(board->GetColorNum(board->pixelColors[static_cast<std::size_t>(colourOf(0, c))]), colourOf(0, c));

    // A band cleared: the walls flash in the look's colour of the cleared sand.
    for (int c = 0; c < 85; ++c) PixelBoardAccess::PlaceGrain(*board, 24, c, 2);
    board->StartRoutine(PixelBoardAccess::CheckForMatchingRows(*board));
    painter->Draw(engine);
    const Rgb wall = painter->At(ScreenOf(board->CellCoordinates()[50][0] - Vector2{0.08f, 0.0f}));
    EXPECT_TRUE(IsGrainOf(wall, board->colorBlindColors[2], false)) << "the wall drew " << wall.r << "," << wall.g << "," << wall.b;
}

TEST_P(ColorBlindDrawing, AHolderAndTheUnlockScreensSandShowTheLookAndItsPattern) {
    Engine& engine = session->GetEngine();
    engine.SetColorBlindLook(true);
    session->RunFrames(40);  // the holders fill a third of a second apart
    SpriteView& holder = *board->shapesHolder[0];
    ASSERT_TRUE(holder.GetPicture());
    const int k = board->GetColorNum(holder.GetColor());
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
    const Color look = board->colorBlindColors[static_cast<std::size_t>(k)];
    painter->Draw(engine);
    const std::vector<Color> seen = {look, colorblind::MarkColor(look), board->pixelColors[static_cast<std::size_t>(k)]};
    std::vector<int> n = Count(ScreenOf(holder.Object().WorldPosition().xy()), 70, seen);
    EXPECT_GT(n[0], 100) << "the holder's shape in the look's colour";
    EXPECT_GT(n[1], 20) << "and its pattern";
    EXPECT_EQ(n[2], 0) << "and none of the everyday colour";

    // Dragged, the shape's marker band takes the look's colour, too thin for a pattern.
    Camera& camera = *engine.MainCamera();
    session->Touches().Down(0, camera.WorldToScreen(holder.Object().WorldPosition().xy()));
    session->RunFrames(2);
    session->Touches().Move(0, camera.WorldToScreen({2.0f, 3.0f}));
    session->RunFrames(2);
    const auto& marker = *board->shapeProjection->GetComponent<SpriteView>();
    ASSERT_TRUE(board->shapeProjection->ActiveInHierarchy());
    EXPECT_EQ(marker.PatternColor(), look);
    EXPECT_EQ(marker.Pattern(), colorblind::kPlain);
    session->Touches().Up(0, camera.WorldToScreen({2.0f, 3.0f}));
    session->RunFrames(2);

    // The colour-unlock screen for colour 3, once it has slid in (on real time, under a stopped game).
    PixelBoardAccess::nextScoreTarget(*board) = 50000;  // marked by the unlock screen alone
    PixelBoardAccess::score(*board) = 50000;
    session->RunFrames(30);
    painter->Draw(engine);
    const Color yellow = board->colorBlindColors[3];
    n = Count({540, 860}, 120, {yellow, colorblind::MarkColor(yellow), board->pixelColors[3]});
    EXPECT_GT(n[0], 5000) << "the sand in the look's yellow";
    EXPECT_GT(n[1], 2000) << "with its level stripes";
    EXPECT_EQ(n[2], 0);

    engine.SetColorBlindLook(false);
    painter->Draw(engine);
    n = Count({540, 860}, 120, {yellow, board->pixelColors[3]});
    EXPECT_EQ(n[0], 0);
    EXPECT_GT(n[1], 20000) << "switched off, the sand is plain everyday yellow again";
}

INSTANTIATE_TEST_SUITE_P(WindowAndScreenshot, ColorBlindDrawing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Screenshot" : "Window"; });

}  // namespace
