// The frame's draw list on the real scene: the sand becomes one picture of a pixel per cell that
// changes only where a grain came or went, a frame showing what the last one showed is known as
// such (so no painter draws it again); the window's side of that is in window_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/UiLayout.h"
#include "backends/sdl/SdlOffscreen.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->RunFrames(40);  // the holders fill and the entrance clips end
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
    }
    const DrawList& Build() { return session->GetEngine().BuildDrawList(); }
    // The cells picture's pixel of a board cell, or 1 when the cell lies outside the picture.
    std::uint32_t PixelOf(const DrawList::Cells& cells, int row, int col) {
        const Vector2 centre = board->CellCoordinates()[row][col];
        const int c = static_cast<int>(std::floor((centre.x - cells.originX) / cells.cellWidth)) - cells.col0;
        const int r = static_cast<int>(std::floor((centre.y - cells.originY) / cells.cellHeight)) - cells.row0;
        if (c < 0 || r < 0 || c >= cells.cols || r >= cells.rows) return 1;
        return cells.pixels[static_cast<std::size_t>(cells.rows - 1 - r) * static_cast<std::size_t>(cells.cols) + static_cast<std::size_t>(c)];
    }

    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;
};

TEST_F(DrawListTest, TheSandIsOnePictureOfAPixelPerGrainChangedOnlyWhereAGrainWent) {
    const auto colourOf = [](int r, int c) { return (c / 6 + r) % 3; };
    ASSERT_EQ(LaySand(*board, 30, colourOf), 30 * 85);
    const DrawList& list = Build();
    const DrawList::Cells& cells = list.Board();
    ASSERT_TRUE(cells.present);
    EXPECT_EQ(cells.cols, 85);
    EXPECT_GE(cells.rows, 30);
    int onGrid = 0;
    for (const DrawList::Sprite& s : list.Sprites()) onGrid += s.onGrid;
    EXPECT_GE(onGrid, 30 * 85);

    // Each grain's pixel is its sprite's colour, opaque; the rows above are empty.
    const auto& grains = board->CellGrid().Grains();
    for (const auto& rc : {std::pair{0, 0}, {0, 84}, {17, 40}, {29, 84}, {29, 0}}) {
        const SceneObject* grain = grains[static_cast<std::size_t>(rc.first)][static_cast<std::size_t>(rc.second)];
        ASSERT_NE(grain, nullptr);
        const Rgba8 c = ToRgba8(grain->GetComponent<SpriteView>()->GetColor(), 1.0f);
        const std::uint32_t want = c.r | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) | 0xFF000000u;
        EXPECT_EQ(PixelOf(cells, rc.first, rc.second), want) << rc.first << "," << rc.second;
    }

    // A still frame keeps the picture as it was and is known as unchanged.
    const std::uint64_t version = cells.version;
    EXPECT_FALSE(Build().Changed());
    EXPECT_EQ(cells.version, version);

    // One grain gone from the screen changes its pixel alone, and the frame is new.
    grains[12][30]->SetActive(false);
    const DrawList& after = Build();
    EXPECT_TRUE(after.Changed());
    EXPECT_GT(cells.version, version);
    EXPECT_EQ(PixelOf(cells, 12, 30), 0u);
    EXPECT_EQ(cells.changedX1 - cells.changedX0, 1);
    EXPECT_EQ(cells.changedY1 - cells.changedY0, 1);
    EXPECT_NE(PixelOf(cells, 12, 31), 0u);
}

// A painter that drew one game's sand and is then handed another's (a played-back game under the
// watching screen, then the player's own again) must take the whole new picture: a change is only
// ever against the picture it was made from.
TEST_F(DrawListTest, ASandPictureChangeIsOnlyAgainstThePictureItWasMadeFrom) {
    ASSERT_EQ(LaySand(*board, 20, [](int, int c) { return c % 3; }), 20 * 85);
    TempDir otherDir;
    auto other = StartSession(otherDir.Path());
    ASSERT_TRUE(other);
    other->RunFrames(40);
    PixelBoard* otherBoard = FindComponent<PixelBoard>(other->GetEngine(), "PixelBoard");
    ASSERT_NE(otherBoard, nullptr);
    ASSERT_EQ(LaySand(*otherBoard, 20, [](int r, int) { return r % 3; }), 20 * 85);

    const std::uint64_t mine = Build().Board().version;
    const DrawList& theirs = other->GetEngine().BuildDrawList();
    EXPECT_NE(theirs.Board().version, mine);
    otherBoard->CellGrid().Grains()[3][3]->SetActive(false);
    const DrawList::Cells& changed = other->GetEngine().BuildDrawList().Board();
    EXPECT_NE(changed.previous, mine);  // one grain of theirs is no change of mine

    // The watching screen's frame carries the played game's picture as it is, versions and all.
    DrawList over;
    over.BuildOver(other->GetEngine().LastDrawList(), session->GetEngine(), 1);
    EXPECT_EQ(over.Board().version, changed.version);
    EXPECT_EQ(over.Board().pixels, changed.pixels);

    board->CellGrid().Grains()[5][5]->SetActive(false);
    EXPECT_EQ(Build().Board().previous, mine);
}

// A painter that did not paint every list built (the window's and a screenshot's share one
// engine's) takes a later list whose sand changed nothing as what it is: the picture of the list it
// missed, not a change against the one it holds.
TEST_F(DrawListTest, APainterThatMissedAListPaintsTheSandAsItIsNow) {
    LaySand(*board, 10, [](int, int c) { return c / 6 % 3; });
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> between;  // after the list the painter missed
    };
    const Case cases[] = {
        {"nothing else changed", [](SceneObject&) {}},
        {"a grain moved and put back", [](SceneObject& grain) {
             const Vector3 at = grain.LocalPosition();
             grain.SetLocalPosition(at + Vector3{0.0f, 1.0f, 0.0f});
             grain.SetLocalPosition(at);
         }},
    };
    int col = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto painter = OffscreenView::Create(1080, 1920, &error);
        auto fresh = OffscreenView::Create(1080, 1920, &error);
        ASSERT_TRUE(painter && fresh) << error;
        SceneObject* grain = board->CellGrid().Grains()[4][col];
        col += 20;
        painter->Draw(session->GetEngine());
        grain->GetComponent<SpriteView>()->SetColor({0.1f, 0.2f, 0.9f, 1.0f});
        Build();  // another painter's frame
        c.between(*grain);
        painter->Draw(session->GetEngine());
        fresh->Draw(session->GetEngine());
        const Vector2 at = session->GetEngine().MainCamera()->WorldToScreen(grain->WorldPosition().xy());
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        EXPECT_EQ(fresh->PixelAt(x, y), 0x1A33E6u);
        EXPECT_EQ(painter->PixelAt(x, y), fresh->PixelAt(x, y));
    }
}

// The whole board vanishing at once (a revive): every grain fading or shrinking off the grid, and
// the sand's picture must not go on showing the board as it stood under them.
TEST_F(DrawListTest, SandThatAllLeftTheGridLeavesNoPictureBehind) {
    LaySand(*board, 10, [](int, int c) { return c / 6 % 3; });
    const std::function<void(SceneObject&)> vanishing[] = {
        [](SceneObject& grain) { grain.SetAlpha(0.5f); },
        [](SceneObject& grain) { grain.SetLocalScale({0.0f, 0.0f}); },
    };
    for (const auto& vanish : vanishing) {
        for (const auto& row : board->CellGrid().Grains())
            for (SceneObject* grain : row)
                if (grain) {
                    grain->SetAlpha(1.0f);
                    grain->SetLocalScale({1.0f, 1.0f});
                }
        ASSERT_TRUE(Build().Board().present);
        for (const auto& row : board->CellGrid().Grains())
            for (SceneObject* grain : row)
                if (grain) vanish(*grain);
        const DrawList& list = Build();
        for (const DrawList::Sprite& s : list.Sprites()) EXPECT_FALSE(s.onGrid);
        if (list.Board().present) {
            for (const std::uint32_t pixel : list.Board().pixels) ASSERT_EQ(pixel, 0u) << "a grain no longer there";
        }
    }
}

TEST_F(DrawListTest, AGrainFlungFarOffTheBoardMakesNoHugePictureAndIsStillDrawn) {
    LaySand(*board, 10, [](int, int c) { return c / 6 % 3; });
    SceneObject* grain = board->CellGrid().Grains()[3][3];
    grain->SetLocalPosition(grain->LocalPosition() + Vector3{5000.0f, 5000.0f, 0.0f});
    const DrawList& list = Build();
    EXPECT_LE(static_cast<std::size_t>(list.Board().cols) * static_cast<std::size_t>(list.Board().rows), std::size_t{1} << 20);
    int drawnAsSprites = 0;
    for (const DrawList::Sprite& s : list.Sprites()) drawnAsSprites += !s.picture && !(list.Board().present && s.onGrid);
    EXPECT_GE(drawnAsSprites, 1) << "every grain is drawn, by the picture or as a sprite";
}

TEST_F(DrawListTest, AFrameShowingWhatTheLastShowedIsKnownAndAnyChangeIsSeen) {
    LaySand(*board, 10, [](int, int c) { return c / 6 % 3; });
    Build();
    EXPECT_FALSE(Build().Changed());
    // A label's text, a panel's fill, the colour-blind look: each makes the frame new.
    TextLabel* label = nullptr;
    for (const DrawList::UiEntry& e : session->GetEngine().LastDrawList().Ui())
        if (e.label && !label) label = const_cast<TextLabel*>(e.label);  // a label on the screen
    ASSERT_NE(label, nullptr);
    label->text += "1";
    EXPECT_TRUE(Build().Changed());
    EXPECT_FALSE(Build().Changed());
    session->GetEngine().SetColorBlindLook(true);
    EXPECT_TRUE(Build().Changed());
    EXPECT_FALSE(Build().Changed());
    // The camera moving (a shake) moves the whole world.
    SceneObject& camera = session->GetEngine().MainCamera()->Object();
    camera.SetLocalPosition(camera.LocalPosition() + Vector3{0.01f, 0.0f, 0.0f});
    EXPECT_TRUE(Build().Changed());
}

// The hit test reads the interface the frame is drawn from. A button changed by hand between two
// frames (moved, its parent scaled, faded out, its image hidden; each in turn, with no frame run
// before it is looked for) is tapped right up to the edges of the box the draw list gives its face and not half a
// pixel beyond them. A faded or hidden face is not drawn, yet still takes the tap, as it always has.
TEST_F(DrawListTest, AButtonIsTappedInsideTheBoxTheListDrawsItsFaceInAndNotOutside) {
    session.reset();
    session = StartSession(dir.Path(), 1, false);  // on the main menu
    ASSERT_TRUE(session);
    session->RunFrames(40);
    Engine& engine = session->GetEngine();
    Button* button = engine.Buttons().FindShown("PlayButtonPressed");
    ASSERT_NE(button, nullptr);
    int presses = 0;
    button->onPress = [&presses] { ++presses; };
    SceneObject& o = button->Object();
    UiImage* image = o.GetComponent<UiImage>();
    ASSERT_NE(image, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };
    const Case cases[] = {
        {"as built", [] {}, true},
        {"moved", [&] { o.SetLocalPosition(o.LocalPosition() + Vector3{-150.0f, 400.0f, 0.0f}); }, true},
        {"its parent scaled", [&] { o.Parent()->SetLocalScale({0.5f, 0.75f}); }, true},
        {"faded out", [&] { o.SetAlpha(0.0f); }, false},
        {"its image hidden", [&] {
             o.SetAlpha(1.0f);
             image->shown = false;
         }, false},
    };
    const Screen& screen = engine.GetScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const DrawList& list = Build();
        const DrawList::UiEntry* face = nullptr;
        for (const DrawList::UiEntry& e : list.Ui())
            if (e.button == button) face = &e;
        if (c.drawn) {
            ASSERT_NE(face, nullptr) << "the face is drawn";
        } else {
            EXPECT_EQ(face, nullptr) << "the face is not drawn";
            for (const DrawList::UiEntry& e : engine.Interface())
                if (e.button == button) face = &e;
            ASSERT_NE(face, nullptr);
            EXPECT_FALSE(face->drawn);
        }
        // Where a painter puts it on the game screen.
        const CanvasFit fit = CanvasFit::Of(face->referenceSize, static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
        const Vector2 centre = fit.ToScreen(face->position);
        const Vector2 half = fit.HalfExtent(face->image->size, face->scale);
        const auto box = engine.Buttons().BoxOf(*button);
        ASSERT_TRUE(box);
        EXPECT_FLOAT_EQ(box->centre.x, centre.x);
        EXPECT_FLOAT_EQ(box->centre.y, centre.y);
        EXPECT_FLOAT_EQ(box->half.x, std::fabs(half.x));
        EXPECT_FLOAT_EQ(box->half.y, std::fabs(half.y));
        for (const float side : {-1.0f, 1.0f}) {
            const float inX = std::fabs(half.x) - 0.05f, inY = std::fabs(half.y) - 0.05f;
            const float outX = std::fabs(half.x) + 0.5f, outY = std::fabs(half.y) + 0.5f;
            EXPECT_EQ(engine.Buttons().ButtonAt({centre.x + side * inX, centre.y}), button);
            EXPECT_EQ(engine.Buttons().ButtonAt({centre.x, centre.y + side * inY}), button);
            EXPECT_NE(engine.Buttons().ButtonAt({centre.x + side * outX, centre.y}), button);
            EXPECT_NE(engine.Buttons().ButtonAt({centre.x, centre.y + side * outY}), button);
        }
        // And a finger there presses it, through the touch input and a frame.
        const int before = presses;
        const Vector2 edge{centre.x - std::fabs(half.x) + 0.05f, centre.y};
        session->Touches().Down(4, edge);
        session->RunFrames(1);
        session->Touches().Up(4, edge);
        session->RunFrames(1);
        EXPECT_EQ(presses, before + 1);
    }
}

}  // namespace
