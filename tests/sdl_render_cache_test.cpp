// The offscreen picture keeps rasterised text, resampled and tinted pictures and the grain layout
// between frames: whatever changes in the scene must still change on screen, and leave nothing behind.
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "Scripts/Canvas.h"
#include "backends/sdl/SdlOffscreen.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
Rgb Split(std::uint32_t v) { return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)}; }
int To255(float v) { return static_cast<int>(std::lround(v * 255.0f)); }
bool Near(Rgb a, Rgb b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Rgb Of(Color c) { return {To255(c.r), To255(c.g), To255(c.b)}; }
// How many pixels of two 1080 x 1920 pictures differ.
int Differing(const OffscreenView& a, const OffscreenView& b) {
    int n = 0;
    for (int y = 0; y < 1920; ++y)
        for (int x = 0; x < 1080; ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
    return n;
}

class SdlRenderCache : public ::testing::Test {
protected:
    void SetUp() override {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->RunFrames(2);  // the holders fill
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        std::string error;
        view = OffscreenView::Create(1080, 1920, &error);
        ASSERT_TRUE(view) << error;
    }
    Engine& GetEngine() { return session->GetEngine(); }
    Vector2 ScreenOf(Vector2 world) { return GetEngine().MainCamera()->WorldToScreen(world); }
    Vector2 CellOnScreen(int row, int col) { return ScreenOf(board->CellCoordinates()[row][col]); }
    Rgb At(Vector2 p) { return Split(view->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y))); }
    // Pixels of a box around a screen point that pass a test.
    int Count(Vector2 centre, int half, const std::function<bool(Rgb)>& test) {
        int n = 0;
        for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
            for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x)
                if (test(Split(view->PixelAt(x, y)))) ++n;
        return n;
    }
    // One plain grain colour for every cell, so shades do not get in the way.
    void Plain(int rows) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < PixelBoard::numCols; ++c)
                board->CellGrid().Grains()[r][c]->GetComponent<SpriteView>()->SetColor(board->pixelColors[0]);
    }

    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;
    std::unique_ptr<OffscreenView> view;
};

TEST_F(SdlRenderCache, MovedAndFadedGrainsRedrawWhereTheyAreNow) {
    ASSERT_EQ(LaySand(*board, 10, [](int, int) { return 0; }), 10 * 85);
    Plain(10);
    const Rgb grain = Of(board->pixelColors[0]);
    view->Draw(GetEngine());
    const Rgb well = At(CellOnScreen(11, 40));
    ASSERT_FALSE(Near(well, grain));
    ASSERT_TRUE(Near(At(CellOnScreen(9, 40)), grain));

    // A grain of the top row falls away to an empty cell higher up: its old place shows the well
    // again (no trace of last frame), the new one shows the grain.
    SceneObject& moved = *board->CellGrid().Grains()[9][40];
    moved.SetWorldPosition(Vector3(board->CellCoordinates()[30][12]));
    view->Draw(GetEngine());
    EXPECT_TRUE(Near(At(CellOnScreen(9, 40)), well));
    EXPECT_TRUE(Near(At(CellOnScreen(30, 12)), grain));
    EXPECT_TRUE(Near(At(CellOnScreen(9, 39)), grain));  // its neighbours stay

    // Half faded: the grain over the well, blended.
    moved.SetAlpha(0.5f);
    view->Draw(GetEngine());
    const Rgb half = At(CellOnScreen(30, 12));
    const Rgb mix{(grain.r + well.r) / 2, (grain.g + well.g) / 2, (grain.b + well.b) / 2};
    EXPECT_TRUE(Near(half, mix, 3)) << half.r << "," << half.g << "," << half.b;

    // A grain taken away altogether leaves the well, even in the middle of a full row.
    board->CellGrid().Grains()[4][50]->SetActive(false);
    view->Draw(GetEngine());
    EXPECT_TRUE(Near(At(CellOnScreen(4, 50)), well));
    EXPECT_TRUE(Near(At(CellOnScreen(4, 51)), grain));
}

TEST_F(SdlRenderCache, CameraShakeMovesTheGrains) {
    ASSERT_EQ(LaySand(*board, 10, [](int, int) { return 0; }), 10 * 85);
    Plain(10);
    const Rgb grain = Of(board->pixelColors[0]);
    Camera* camera = GetEngine().MainCamera();
    ASSERT_NE(camera, nullptr);
    view->Draw(GetEngine());
    const Vector2 before = CellOnScreen(9, 40);
    const Vector2 threeAbove = CellOnScreen(12, 40);
    const Rgb well = At(threeAbove);

    // Ten grains' worth to the left and down: the top row of sand now shows three rows higher.
    const float cell = board->CellCoordinates()[1][0].y - board->CellCoordinates()[0][0].y;
    const Vector3 rest = camera->Object().LocalPosition();
    camera->Object().SetLocalPosition(rest + Vector3(10.0f * cell, -3.0f * cell, 0.0f));
    view->Draw(GetEngine());
    const Vector2 after = CellOnScreen(9, 40);
    EXPECT_LT(after.y, before.y - 2.0f * cell);
    EXPECT_TRUE(Near(At(after), grain));
    EXPECT_TRUE(Near(At(threeAbove), grain));  // where the well showed, the top row of sand is now
    const Rgb above = At(ScreenOf(board->CellCoordinates()[14][40]));
    EXPECT_TRUE(Near(above, well)) << above.r << "," << above.g << "," << above.b << " against " << well.r << "," << well.g << "," << well.b;

    // Shaken far enough that the sand runs off the picture's edges: drawn clipped, nothing outside.
    camera->Object().SetLocalPosition(rest + Vector3(3.0f, 5.5f, 0.0f));
    view->Draw(GetEngine());
    camera->Object().SetLocalPosition(rest + Vector3(-3.0f, -5.5f, 0.0f));
    view->Draw(GetEngine());
    camera->Object().SetLocalPosition(rest);
    view->Draw(GetEngine());
    EXPECT_TRUE(Near(At(before), grain));
}

TEST_F(SdlRenderCache, ATintChangeRecoloursACachedPicture) {
    session->RunFrames(40);  // the holders fill
    SpriteView* holder = board->shapesHolder[0];
    ASSERT_TRUE(holder && holder->GetPicture()) << "the first holder has no shape";
    const Vector2 centre = ScreenOf(holder->Object().WorldPosition().xy());
    const auto blue = [](Rgb p) { return p.b > 200 && p.r < 40 && p.g < 40; };
    const auto green = [](Rgb p) { return p.g > 200 && p.r < 40 && p.b < 40; };

    holder->SetColor(Color(0.0f, 0.0f, 1.0f));
    view->Draw(GetEngine());
    const int blueBefore = Count(centre, 90, blue);
    EXPECT_GT(blueBefore, 500);
    holder->SetColor(Color(0.0f, 1.0f, 0.0f));
    view->Draw(GetEngine());
    EXPECT_EQ(Count(centre, 90, blue), 0);
    EXPECT_EQ(Count(centre, 90, green), blueBefore);

    // Another size of the same picture (a pop animation scales it) is drawn at that size.
    holder->Object().SetLocalScale({0.5f, 0.5f});
    view->Draw(GetEngine());
    const int small = Count(centre, 90, green);
    EXPECT_GT(small, blueBefore / 6);
    EXPECT_LT(small, blueBefore / 3);
}

TEST_F(SdlRenderCache, ALabelRedrawsWhenItsTextOrColourChanges) {
    Canvas* canvas = FindComponent<Canvas>(GetEngine(), "InGameCanvas");
    ASSERT_TRUE(canvas && canvas->comboCountTxt && canvas->ScoreIncHolder);
    canvas->ScoreIncHolder->SetActive(true);
    canvas->ScoreIncHolder->SetAlpha(1.0f);
    canvas->scoreIncrement->text.clear();
    canvas->ComboPraiseTxt->text.clear();
    TextLabel& label = *canvas->comboCountTxt;
    const Vector3 at = label.Object().WorldPosition();
    const Vector2 centre{540.0f + at.x, 960.0f - at.y};
    const auto red = [](Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    const auto blue = [](Rgb p) { return p.b > 200 && p.r < 60 && p.g < 60; };

    label.color = Color(1.0f, 0.0f, 0.0f);
    label.text = "1";
    view->Draw(GetEngine());
    const int one = Count(centre, 150, red);
    label.text = "1111";
    view->Draw(GetEngine());
    const int four = Count(centre, 150, red);
    EXPECT_GT(one, 20);
    EXPECT_GT(four, 3 * one);
    label.text = "1";
    view->Draw(GetEngine());
    EXPECT_EQ(Count(centre, 150, red), one);  // the old picture of "1", and none of "1111" left over

    label.color = Color(0.0f, 0.0f, 1.0f);
    view->Draw(GetEngine());
    EXPECT_EQ(Count(centre, 150, red), 0);
    EXPECT_EQ(Count(centre, 150, blue), one);

    label.text.clear();
    view->Draw(GetEngine());
    EXPECT_EQ(Count(centre, 150, blue), 0);
}

// A frame that changes only some grains is painted only around them: what it leaves on the
// surface must be, pixel for pixel, what painting the whole frame again gives, wherever the
// change lies (under text, under a translucent panel, against the board's edges).
TEST_F(SdlRenderCache, PaintingOnlyTheChangedSandGivesTheWholeFramesPixels) {
    session->RunFrames(40);  // the holders fill
    ASSERT_GT(LaySand(*board, PixelBoard::numRows, [](int r, int c) { return (c / 12 + r / 9) % 7; }), 0);
    GetEngine().ForEachObject([](SceneObject& o) {
        if (auto* l = o.GetComponent<TextLabel>(); l && l->text.empty()) l->text = "12,345";
    });
    if (SceneObject* popup = GetEngine().Find("ScoreIncHolder")) popup->SetAlpha(1.0f);
    std::string error;
    auto whole = OffscreenView::Create(1080, 1920, &error);
    ASSERT_TRUE(whole) << error;
    const auto grain = [&](int r, int c) { return board->CellGrid().Grains()[r][c]; };
    view->Draw(GetEngine());
    const int rows = PixelBoard::numRows, cols = PixelBoard::numCols;
    const struct {
        const char* what;
        std::function<void()> change;
        bool sandOnly;
    } steps[] = {
        {"one grain recoloured", [&] { grain(20, 40)->GetComponent<SpriteView>()->SetColor(Color(0.1f, 0.2f, 0.9f)); }, true},
        {"a column of grains gone, under the labels and the hint",
         [&] {
             for (int r = 0; r < rows; r += 3) grain(r, 42)->SetActive(false);
         },
         true},
        {"grains at the four corners", [&] {
             for (auto [r, c] : {std::pair{0, 0}, {0, cols - 1}, {rows - 1, 0}, {rows - 1, cols - 1}})
                 grain(r, c)->GetComponent<SpriteView>()->SetColor(Color(1.0f, 1.0f, 1.0f));
         },
         true},
        {"a grain and a label together",
         [&] {
             grain(30, 10)->SetActive(false);
             GetEngine().ForEachObject([](SceneObject& o) {
                 if (auto* l = o.GetComponent<TextLabel>(); l && l->text == "12,345") l->text = "99";
             });
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        view->Draw(GetEngine());
        whole->Renderer().Invalidate();
        whole->Draw(GetEngine());
        const auto box = view->Renderer().LastPainted();
        const bool all = box.x0 == 0 && box.y0 == 0 && box.x1 == 1080 && box.y1 == 1920;
        EXPECT_EQ(all, !step.sandOnly) << box.x0 << "," << box.y0 << " to " << box.x1 << "," << box.y1;
        EXPECT_EQ(Differing(*view, *whole), 0);
    }
}

// A frame of an unchanged world painted whole again (the window uncovered, a label counting up
// over a still board) reuses the grains' runs and rows it worked out before: its pixels are a
// fresh painter's, and a changed world is worked out again.
TEST_F(SdlRenderCache, AWholeFrameOfAnUnchangedWorldReusesItsRunsAndGivesAFreshPaintersPixels) {
    session->RunFrames(40);
    ASSERT_GT(LaySand(*board, PixelBoard::numRows, [](int r, int c) { return (c / 12 + r / 9) % 7; }), 0);
    GetEngine().ForEachObject([](SceneObject& o) {
        if (auto* l = o.GetComponent<TextLabel>(); l && l->text.empty()) l->text = "12,345";
    });
    const auto labels = [&](const std::string& text) {
        GetEngine().ForEachObject([&](SceneObject& o) {
            if (auto* l = o.GetComponent<TextLabel>(); l && !l->text.empty() && std::isdigit(static_cast<unsigned char>(l->text[0]))) l->text = text;
        });
    };
    const auto grain = [&](int r, int c) { return board->CellGrid().Grains()[r][c]; };
    view->Draw(GetEngine());
    const struct {
        const char* what;
        std::function<void()> change;
        bool runsKept;
    } steps[] = {
        {"the labels change", [&] { labels("987"); }, true},
        {"the surface was drawn over", [&] { view->Renderer().Invalidate(); }, true},
        {"a grain gone (painted in part)", [&] { grain(40, 20)->SetActive(false); }, false},
        {"drawn over after that", [&] { view->Renderer().Invalidate(); }, false},
        {"and again, with the labels", [&] {
             view->Renderer().Invalidate();
             labels("5");
         },
         true},
        {"the camera moved", [&] { GetEngine().MainCamera()->Object().SetLocalPosition(GetEngine().MainCamera()->Object().LocalPosition() + Vector3{0.01f, 0.0f, 0.0f}); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const long long before = view->Renderer().RunsWorkedOut();
        view->Draw(GetEngine());
        EXPECT_EQ(view->Renderer().RunsWorkedOut() == before, step.runsKept);
        std::string error;
        auto fresh = OffscreenView::Create(1080, 1920, &error);
        ASSERT_TRUE(fresh) << error;
        fresh->Draw(GetEngine());
        EXPECT_EQ(Differing(*view, *fresh), 0);
    }
}

// Grains a later opaque layer covers (the board's well under a full board) are not painted at
// all; what shows is exactly what painting every one of them gives.
TEST_F(SdlRenderCache, LeavingCoveredGrainsUnpaintedGivesThePixelsOfPaintingThemAll) {
    session->RunFrames(40);
    std::string error;
    auto all = OffscreenView::Create(1080, 1920, &error);
    ASSERT_TRUE(all) << error;
    all->Renderer().SetSkipCovered(false);
    const auto grain = [&](int r, int c) { return board->CellGrid().Grains()[r][c]; };
    const struct {
        const char* what;
        std::function<void()> lay;
    } boards[] = {
        {"a full board", [&] { LaySand(*board, PixelBoard::numRows, [](int r, int c) { return (c / 12 + r / 9) % 7; }); }},
        {"holes in it, and a grain half faded",
         [&] {
             for (int r = 0; r < PixelBoard::numRows; r += 7)
                 for (int c = r % 5; c < PixelBoard::numCols; c += 9) grain(r, c)->SetActive(false);
             grain(50, 50)->SetAlpha(0.5f);
         }},
        {"a grain scaled off the grid, and the camera a little aside",
         [&] {
             grain(60, 30)->SetLocalScale({1.4f, 0.7f});
             SceneObject& camera = GetEngine().MainCamera()->Object();
             camera.SetLocalPosition(camera.LocalPosition() + Vector3{0.0137f, -0.0071f, 0.0f});
         }},
        {"the lower half emptied", [&] {
             for (int r = 0; r < PixelBoard::numRows / 2; ++r)
                 for (int c = 0; c < PixelBoard::numCols; ++c) grain(r, c)->SetActive(false);
         }},
    };
    for (const auto& step : boards) {
        SCOPED_TRACE(step.what);
        step.lay();
        view->Draw(GetEngine());
        all->Draw(GetEngine());
        EXPECT_EQ(Differing(*view, *all), 0);
    }
}

}  // namespace
