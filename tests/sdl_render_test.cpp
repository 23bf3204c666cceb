// What the screen shows: a headless screenshot through SDL's software renderer, read pixel by pixel.
#include <SDL_ttf.h>

#include <cmath>

#include "Scripts/Canvas.h"
#include "backends/sdl/SdlFonts.h"
#include "backends/sdl/SdlOffscreen.h"
#include "scene/SceneKit.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

// The fixture tests run a game session in a temporary folder, draw its engine into a 1080 x 1920
// offscreen view and read pixels back, comparing them with palette colours or counting dark ones.
// Board cells reach screen points through the main camera. A scene change shows in the pixels only
// after another Draw, so every reading follows one. The last two tests use no fixture: one checks
// letterbox arithmetic, the other runs the program and reads the header of the PNG it writes.
struct Rgb {
    int r, g, b;
};
// The top byte is dropped: 0xFFE84A5F splits into 232, 74, 95.
Rgb Split(std::uint32_t v) { return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)}; }
int To255(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

// A grain is drawn in its palette colour, or one of the two darker shades of the sand's grain.
bool IsShadeOf(Rgb px, Color c) {
    // All three channels must fit the same shade, within 2 levels for rounding: a channel of 1.0
    // at shade 0.8 passes from 202 to 206.
    for (float shade : {1.0f, 0.9f, 0.8f}) {
        if (std::abs(px.r - To255(c.r * shade)) <= 2 && std::abs(px.g - To255(c.g * shade)) <= 2 &&
            std::abs(px.b - To255(c.b * shade)) <= 2)
            return true;
    }
    return false;
}

class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->RunFrames(2);
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        std::string error;
        view = OffscreenView::Create(1080, 1920, &error);
        ASSERT_TRUE(view) << error;
    }
    Vector2 ScreenOf(int row, int col) {
        Camera* camera = session->GetEngine().MainCamera();
        return camera->WorldToScreen(board->CellCoordinates()[row][col]);
    }
    Rgb At(Vector2 p) { return Split(view->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y))); }

    // Declared first so that it is destroyed last, after the session that uses the folder.
    TempDir dir;
    std::unique_ptr<GameSession> session;
    // Borrowed from the session's engine, so it must be looked up again whenever the session is
    // replaced.
    PixelBoard* board = nullptr;
    std::unique_ptr<OffscreenView> view;
};

TEST_F(SdlRender, SandAtCellCentresIsDrawnInThePalette) {
    // Bands of three colours, so no single colour runs from wall to wall.
    const auto colourOf = [](int r, int c) { return (c / 10 + r / 7) % 7; };
    ASSERT_EQ(LaySand(*board, 40, colourOf), 40 * 85);
    view->Draw(session->GetEngine());

    const int cells[][2] = {{0, 0}, {0, 84}, {5, 42}, {13, 17}, {20, 63}, {39, 0}, {39, 84}, {27, 31}};
    for (const auto& rc : cells) {
        // Cell 20,63 gives (6 + 2) % 7, so palette entry 1.
        const Color want = board->pixelColors[static_cast<std::size_t>(colourOf(rc[0], rc[1]))];
        const Rgb got = At(ScreenOf(rc[0], rc[1]));
        EXPECT_TRUE(IsShadeOf(got, want)) << "cell " << rc[0] << "," << rc[1] << " drew " << got.r << "," << got.g << "," << got.b;
    }
    // Above the sand the well shows, in none of the sand's colours.
    const Rgb empty = At(ScreenOf(80, 42));
    for (const Color& c : board->pixelColors) EXPECT_FALSE(IsShadeOf(empty, c));
    // The grains went in a fill per shade, not a call each.
    EXPECT_GE(view->Renderer().LastSpriteCount(), 40 * 85);
    // With at least 3400 sprites, this demands more than 34 to a call on average.
    EXPECT_LT(view->Renderer().LastSpriteCalls(), 100);
}

TEST_F(SdlRender, ComboLineDrawsChineseGlyphs) {
    std::string error;
    auto fonts = FontSet::Open(&error);
    ASSERT_TRUE(fonts) << error;
    TTF_Font* font = fonts->FontFor("组合 3", 48, false);
    ASSERT_NE(font, nullptr);
    // Checked apart from the ink count below, since a box drawn for a missing glyph would count as
    // ink too.
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, 0x7EC4) && TTF_GlyphIsProvided32(font, 0x5408)) << "no font shows 组合";

    Canvas* canvas = FindComponent<Canvas>(session->GetEngine(), "InGameCanvas");
    ASSERT_TRUE(canvas && canvas->comboCountTxt && canvas->ScoreIncHolder);
    canvas->ScoreIncHolder->SetActive(true);
    canvas->ScoreIncHolder->SetAlpha(1.0f);
    // The neighbouring labels are emptied so their ink cannot enter the count.
    canvas->scoreIncrement->text.clear();
    canvas->ComboPraiseTxt->text.clear();
    TextLabel& combo = *canvas->comboCountTxt;
    combo.color = Color::Hex(0x000000);

    // The label's box on a 1080 x 1920 screen (layout units are pixels there, y up from the centre).
    const Vector3 at = combo.Object().WorldPosition();
    const int cx = 540 + static_cast<int>(at.x), cy = 960 - static_cast<int>(at.y);
    const auto inkPixels = [&] {
        // Drawing inside the lambda makes each count reflect the text set just before it.
        view->Draw(session->GetEngine());
        int n = 0;
        for (int y = cy - 40; y <= cy + 40; ++y)
            for (int x = cx - 200; x <= cx + 200; ++x) {
                const Rgb p = Split(view->PixelAt(x, y));
                if (p.r < 80 && p.g < 80 && p.b < 80) ++n;
            }
        return n;
    };
    combo.text = "";
    // Dark pixels already there without text, subtracted below.
    const int before = inkPixels();
    combo.text = "组合 3";
    const int with = inkPixels();
    combo.text = "3";
    // Taking the digit's ink away leaves what the two characters add.
    const int digitOnly = inkPixels();
    EXPECT_GT(with - before, 300) << "the combo line drew no glyphs";
    EXPECT_GT(with - digitOnly, 250) << "the two Chinese characters drew nothing";
}

TEST(SdlRenderFit, LetterboxKeepsThePortraitShape) {
    // Height limits the scale to 960 / 960 = 1, and half the spare width is (1600 - 540) / 2 =
    // 530.
    const ViewTransform wide = FitScreen(540, 960, 1600, 960);
    EXPECT_FLOAT_EQ(wide.scale, 1.0f);
    EXPECT_FLOAT_EQ(wide.originX, 530.0f);
    EXPECT_FLOAT_EQ(wide.originY, 0.0f);
    // Width limits the scale to 1080 / 540 = 2, leaving (3000 - 1920) / 2 = 540 above.
    const ViewTransform tall = FitScreen(540, 960, 1080, 3000);
    EXPECT_FLOAT_EQ(tall.scale, 2.0f);
    EXPECT_FLOAT_EQ(tall.originY, 540.0f);
}

TEST(SdlScreenshotCli, WritesAPngOfTheScreenSize) {
    TempDir dir;
    std::string out;
    const std::string png = dir.File("shot.png");
    ASSERT_EQ(RunGrainline("--headless --data-dir " + dir.File("data") + " --frames 5 --screenshot " + png, &out), 0) << out;
    std::FILE* f = std::fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A PNG's signature and the start of its first chunk take 16 bytes; width and height follow,
    // four bytes each.
    unsigned char head[24] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    // PNG integers are big-endian: bytes 0, 0, 4, 56 make 4 * 256 + 56 = 1080.
    const auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 1080);
    EXPECT_EQ(be32(20), 1920);
}

}  // namespace
