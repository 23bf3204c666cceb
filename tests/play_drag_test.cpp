// The drag through the touch input: the picture following the finger, the preview of grains, the
// release into the sand, the cancels, and what broken or crowded input leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/Overlays.h"
#include "tests/play_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct DragFixture : PlayFixture {
    // A new game each time: the board a case before left (saved when it came to rest) is not restored.
    void StartWithHolders(bool tutorialPassed = true) {
        session.reset();
        std::filesystem::remove(dir.File("gamedata.json"));
        Start(tutorialPassed);
        WaitForHolders();
    }
    // Down in a holder's square: the scan tracks it in this frame, the next fixed step starts the drag.
    void BeginDrag(int finger, int holder) {
        Down(finger, HolderCentre(holder));
        Frames(2);
    }
    void MoveTo(int finger, Vector2 world) {
        Move(finger, world);
        Frames(1);
    }
    // Up, then the frame whose scan sees the end, then the fixed step that acts on it.
    void Lift(int finger, Vector2 world) {
        Up(finger, world);
        Frames(2);
    }
    bool Falling() { return !PixelBoardAccess::shapePixelsList(*board)->empty(); }
    bool Quiet() { return !Falling() && !PixelBoardAccess::isOrganizing(*board); }
    void WaitUntilQuiet() {
        for (int n = 0; n < 600 && !Quiet(); ++n) Frames(1);
        ASSERT_TRUE(Quiet());
        Frames(2);  // the match check's last frame
    }
    SceneObject* MiddleGrain() {
        auto& p = Preview();
        const int m = PixelBoardAccess::tempTetrminoMiddleIndex(*board);
        return m >= 0 && static_cast<std::size_t>(m) < p.size() ? p[static_cast<std::size_t>(m)] : nullptr;
    }
    int MaskGrains(int shape) {
        int n = 0;
        for (const auto& row : *Tetromino::ByShapeNumber(shape))
            for (int v : row) n += v;
        return n;
    }
    // A log line that is exactly this number in decimal.
    bool LoggedNumber(float value) {
        for (const auto& e : GetScene().Log().Entries()) {
            char* end = nullptr;
            const float v = std::strtof(e.text.c_str(), &end);
            if (!e.text.empty() && end && *end == '\0' && v == value) return true;
        }
        return false;
    }
    // Nothing of a drag is left: no tracked touch, no holder named, no preview, no marker.
    void ExpectNoDragLeft(const std::string& what) {
        EXPECT_FALSE(input->IsTouchDown()) << what;
        EXPECT_EQ(PixelBoardAccess::shapeHolderIndex(*board), -1) << what;
        EXPECT_TRUE(Preview().empty()) << what;
        EXPECT_FALSE(MarkerShown()) << what;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(HolderAtRest(i)) << what << ": holder " << i;
    }
};

TEST_F(DragFixture, EachHolderDragsPreviewsReleasesAndItsShapeSettles) {
    StartWithHolders();
    for (int holder = 0; holder < 3; ++holder) {
        SCOPED_TRACE("holder " + std::to_string(holder));
        const int shape = PixelBoardAccess::shapeNumInHolder(*board)[static_cast<std::size_t>(holder)];
        const Color colour = Holder(holder).GetColor();
        const int colorNum = board->GetColorNum(colour);
        const int before = OccupiedCells();
        const int finger = 10 + holder;

        BeginDrag(finger, holder);
        EXPECT_TRUE(MarkerShown());
        EXPECT_EQ(board->shapeProjection->GetComponent<SpriteView>()->GetColor(), colour);
        ASSERT_EQ(static_cast<int>(Preview().size()), MaskGrains(shape)) << "built at the drag's start";
        EXPECT_FALSE(PreviewShown()) << "hidden while the finger is in its square";
        EXPECT_TRUE(Holder(holder).Shown());
        EXPECT_NEAR(Holder(holder).Object().WorldPosition().y, HolderCentre(holder).y + 0.6f, 1e-4) << "the picture rides above the finger";
        EXPECT_GT(Holder(holder).DrawOrder(), 5);

        // Over the board the picture gives way to the preview, which follows the finger.
        MoveTo(finger, {2.0f, 3.0f});
        EXPECT_FALSE(Holder(holder).Shown());
        EXPECT_TRUE(PreviewShown());
        ASSERT_NE(MiddleGrain(), nullptr);
        EXPECT_NEAR(MiddleGrain()->WorldPosition().x, 2.0f, 1e-4);
        EXPECT_NEAR(board->shapeProjection->WorldPosition().x, 2.0f, 1e-4);
        for (SceneObject* g : Preview()) EXPECT_EQ(g->GetComponent<Pixel>()->GetPixelColorNum(), colorNum);
        const int h = Tetromino::Rows(*Tetromino::ByShapeNumber(shape));
        EXPECT_EQ(PixelBoardAccess::tempTetrominoRow(*board), std::min(board->GetLowestEmptyRow() + h + 10, 102));

        MoveTo(finger, {3.0f, 3.0f});
        // Far to the right the preview stops at the wall and the marker at its last x below 3.84.
        MoveTo(finger, {4.4f, 3.0f});
        EXPECT_NEAR(RightMostPreviewX(), 4.19f, 1e-5);
        EXPECT_NEAR(board->shapeProjection->WorldPosition().x, 3.0f, 1e-4);

        Lift(finger, {4.4f, 3.0f});
        EXPECT_TRUE(LoggedNumber(ToScreen({4.4f, 3.0f}).y)) << "the release point's screen y";
        EXPECT_TRUE(Preview().empty());
        EXPECT_FALSE(MarkerShown());
        EXPECT_EQ(Holder(holder).GetPicture(), nullptr);
        EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*board)[static_cast<std::size_t>(holder)], -1);
        EXPECT_TRUE(HolderAtRest(holder));
        ASSERT_TRUE(Falling()) << "the release starts the fall";

        WaitUntilQuiet();
        EXPECT_EQ(OccupiedCells(), before + MaskGrains(shape)) << "every grain of the shape landed";
        EXPECT_EQ(GrainObjects(), OccupiedCells()) << "no preview grain is left behind";
        // The shape went in at the right wall.
        EXPECT_EQ(board->CellGrid().States()[0][84], PixelBoard::CellState::Occupied);
    }
    // All three used: the next refill comes.
    Frames(45);
    EXPECT_TRUE(HoldersAllFilled());
}

TEST_F(DragFixture, AReleaseThatCompletesABandClearsIt) {
    StartWithHolders();
    // Rows 0-6 of colour 1 from the left wall to column 51: the flat bar fills 52-84 exactly.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 52; ++c) PlaceGrain(r, c, 1);
    SetHolder(2, 0, 1);

    BeginDrag(7, 2);
    MoveTo(7, {3.5f, 3.0f});
    MoveTo(7, {4.4f, 3.0f});
    EXPECT_NEAR(RightMostPreviewX(), 4.19f, 1e-5);
    Lift(7, {4.4f, 3.0f});
    ASSERT_TRUE(Falling());

    for (int n = 0; n < 300 && !(OccupiedCells() == 0 && PixelBoardAccess::score(*board) > 0); ++n) Frames(1);
    EXPECT_EQ(OccupiedCells(), 0);
    EXPECT_EQ(PixelBoardAccess::score(*board), 7 * 85);
    WaitUntilQuiet();
    Frames(30);  // the vanishing clips destroy the cleared grains
    EXPECT_EQ(GrainObjects(), 0);
}

TEST_F(DragFixture, WhereTheFingerLiftsDecidesDropOrCancel) {
    struct Case {
        const char* what;
        Vector2 lift;
        bool drops;
    };
    const Case cases[] = {
        {"over the board", {2.0f, 2.5f}, true},
        {"just above the board line, over another holder", {2.105f, -0.37f}, true},
        {"below the board line, over another holder", {2.105f, -0.5f}, false},
        {"below the board line, between the holders", {1.4f, -0.9f}, false},
        {"back in its own square", HolderCentre(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithHolders();
        SetHolder(0, 1, 2);
        BeginDrag(1, 0);
        MoveTo(1, {2.0f, 2.5f});
        ASSERT_TRUE(PreviewShown());
        MoveTo(1, c.lift);
        // Back over a holder or below the line the picture returns and the preview hides.
        EXPECT_EQ(PreviewShown(), c.drops);
        EXPECT_EQ(Holder(0).Shown(), !c.drops);
        Lift(1, c.lift);
        EXPECT_EQ(Falling(), c.drops);
        EXPECT_EQ(Holder(0).GetPicture() == nullptr, c.drops);
        EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*board)[0], c.drops ? -1 : 1);
        ExpectNoDragLeft(c.what);
        if (c.drops) {
            // The block is centred on the column nearest the lift's x.
            const int col = board->findClosestColNumber(c.lift.x);
            bool inColumn = false;
            for (SceneObject* g : *PixelBoardAccess::shapePixelsList(*board)) inColumn |= g->GetComponent<Pixel>()->col == col;
            EXPECT_TRUE(inColumn);
        }
        WaitUntilQuiet();
        EXPECT_EQ(GrainObjects(), OccupiedCells());
        EXPECT_EQ(OccupiedCells(), c.drops ? 256 : 0);
        session.reset();
    }
}

TEST_F(DragFixture, ADragBegunAsAnotherFingerLiftsFollowsItsOwnFinger) {
    StartWithHolders();
    SetHolder(0, 0, 2);
    Down(1, {1.0f, 2.0f});  // a finger resting on the board, ahead in the list
    Frames(1);
    Up(1, {1.0f, 2.0f});
    BeginDrag(2, 0);  // begins in the frame the first finger lifts
    MoveTo(2, {3.0f, 3.0f});
    ASSERT_TRUE(PreviewShown());
    EXPECT_NEAR(MiddleGrain()->WorldPosition().x, 3.0f, 1e-4) << "the preview follows the dragging finger";
    Lift(2, {3.0f, 3.0f});
    ASSERT_TRUE(Falling());
    // The bar drops centred on the finger's column, 60.
    int first = 1000, last = -1;
    for (SceneObject* g : *PixelBoardAccess::shapePixelsList(*board)) {
        first = std::min(first, g->GetComponent<Pixel>()->col);
        last = std::max(last, g->GetComponent<Pixel>()->col);
    }
    EXPECT_EQ(first, 60 - 16);
    EXPECT_EQ(last, 60 + 16);
}

// The block a release drops is made of the preview's own grains where the preview is the board's
// newest children; either way the block must be the board's newest children, in its own order, each
// grain shown on its cell as a new grain, with nothing of the preview left over.
TEST_F(DragFixture, TheDroppedBlockIsTheBoardsNewestGrainsWithNothingLeftOver) {
    struct Case {
        const char* what;
        bool grainAddedDuringDrag;  // a new child of the board after the preview's
        bool cellTakenInTheBlock;   // a settled grain moved up into the block's top row
    };
    const Case cases[] = {
        {"a plain drag", false, false},
        {"a grain made during the drag", true, false},
        {"a cell of the block taken during the drag", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithHolders();
        SetHolder(0, 0, 2);
        PlaceGrain(0, 0, 1);
        BeginDrag(1, 0);
        MoveTo(1, {3.0f, 3.0f});
        ASSERT_TRUE(PreviewShown());
        const int previewGrains = static_cast<int>(Preview().size());
        const int top = PixelBoardAccess::tempTetrominoRow(*board);
        if (c.grainAddedDuringDrag) PlaceGrain(0, 84, 1);
        if (c.cellTakenInTheBlock) {
            SceneObject* settled = board->CellGrid().Grains()[0][0];
            PixelBoardAccess::ClearCell(*board, 0, 0, PixelBoard::GrainExit::Keep);
            PixelBoardAccess::PlaceGrain(*board, top, 60, *settled);
        }
        const int settled = GrainObjects() - previewGrains;
        Lift(1, {3.0f, 3.0f});
        ASSERT_TRUE(Falling());

        const auto& block = *PixelBoardAccess::shapePixelsList(*board);
        EXPECT_EQ(static_cast<int>(block.size()), previewGrains - (c.cellTakenInTheBlock ? 1 : 0));
        EXPECT_EQ(GrainObjects(), settled + static_cast<int>(block.size())) << "a preview grain was left behind";
        const auto& children = board->Object().Children();
        ASSERT_GE(children.size(), block.size());
        const SceneObject& tmpl = *board->pixel;
        for (std::size_t k = 0; k < block.size(); ++k) {
            const SceneObject* g = block[k];
            EXPECT_EQ(children[children.size() - block.size() + k].get(), g) << "grain " << k << " out of order";
            const Pixel& p = *g->GetComponent<Pixel>();
            const Vector2 cell = board->CellCoordinates()[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.col)];
            EXPECT_TRUE(g->ActiveInHierarchy()) << "grain " << k;
            EXPECT_EQ(g->WorldPosition().x, cell.x) << "grain " << k;
            EXPECT_EQ(g->WorldPosition().y, cell.y) << "grain " << k;
            EXPECT_EQ(g->LocalScale(), tmpl.LocalScale()) << "grain " << k;
            EXPECT_EQ(g->Alpha(), tmpl.Alpha()) << "grain " << k;
            EXPECT_EQ(p.GetPixelColorNum(), 2) << "grain " << k;
        }
        WaitUntilQuiet();
        EXPECT_EQ(GrainObjects(), OccupiedCells());
        session.reset();
    }
}

TEST_F(DragFixture, ATouchWhileAShapeIsFallingDoesNothing) {
    StartWithHolders();
    PixelBoardAccess::tempTetrominoRow(*board) = 102;  // a long fall from the top
    PixelBoardAccess::CreateTetromino(*board, Tetromino::O, 2.0f, 0);
    ASSERT_TRUE(Falling());

    BeginDrag(1, 1);
    MoveTo(1, {1.0f, 2.0f});
    ASSERT_TRUE(Falling());
    ExpectNoDragLeft("while falling");
    EXPECT_EQ(GrainObjects(), 256);

    // The held finger was dropped: even after the landing it starts nothing.
    WaitUntilQuiet();
    MoveTo(1, {1.5f, 3.0f});
    Lift(1, {1.5f, 3.0f});
    ExpectNoDragLeft("after the landing");
    EXPECT_NE(Holder(1).GetPicture(), nullptr);
    EXPECT_EQ(OccupiedCells(), 256);

    // A fresh touch works again.
    BeginDrag(2, 1);
    EXPECT_EQ(PixelBoardAccess::shapeHolderIndex(*board), 1);
}

TEST_F(DragFixture, AScreenThatBlocksTheControlsEndsTheDrag) {
    StartWithHolders();
    BeginDrag(1, 1);
    MoveTo(1, {2.5f, 3.0f});
    ASSERT_TRUE(PreviewShown());
    const float previewX = MiddleGrain()->WorldPosition().x;
    // A screen opens over the board (the settings screen, say).
    SceneObject& settings = *GetScene().Find("SettingsScreen");
    GetScene().Overlays().Open(settings);
    EXPECT_TRUE(PixelBoardAccess::BlockControlsFlag(*board));
    Frames(1);
    MoveTo(1, {1.0f, 3.0f});
    EXPECT_FALSE(input->IsTouchDown()) << "the finger is dropped";
    EXPECT_EQ(PixelBoardAccess::shapeHolderIndex(*board), -1);
    EXPECT_TRUE(HolderAtRest(1));
    // The preview and the marker wait, unmoved, for the first step without the block.
    EXPECT_TRUE(PreviewShown());
    EXPECT_TRUE(MarkerShown());
    EXPECT_FLOAT_EQ(MiddleGrain()->WorldPosition().x, previewX);
    GetScene().Overlays().Close(settings);
    EXPECT_FALSE(PixelBoardAccess::BlockControlsFlag(*board));
    Frames(1);
    ExpectNoDragLeft("after the block");
    Lift(1, {1.0f, 3.0f});
    EXPECT_FALSE(Falling()) << "lifting the dropped finger releases nothing";
    EXPECT_NE(Holder(1).GetPicture(), nullptr);
    EXPECT_EQ(GrainObjects(), 0);
}

TEST_F(DragFixture, AnEmptiedHolderDragsNothing) {
    StartWithHolders();
    PixelBoardAccess::shapeNumInHolder(*board)[0] = -1;
    BeginDrag(1, 0);
    EXPECT_EQ(LogCount("No shape in holder"), 1);
    EXPECT_TRUE(Preview().empty());
    MoveTo(1, {2.0f, 3.0f});
    Lift(1, {2.0f, 3.0f});
    EXPECT_EQ(LogCount("No shape in holder"), 2);
    EXPECT_FALSE(Falling());
    EXPECT_EQ(Holder(0).GetPicture(), nullptr);
    EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*board)[0], -1);
    ExpectNoDragLeft("empty holder");
    EXPECT_EQ(GrainObjects(), 0);
}

TEST_F(DragFixture, ThePreviewTopRowFollowsThePileUpTo102) {
    struct Case {
        int pileTop;  // highest settled row, -1 for an empty board
        int shape;
        int top, bottom;
    };
    const Case cases[] = {{-1, 3, 24, 11}, {-1, 0, 17, 11}, {40, 1, 67, 52}, {85, 1, 102, 87}, {85, 0, 102, 96}};
    StartWithHolders();
    for (const Case& c : cases) {
        for (int r = 0; r < PixelBoard::numRows; ++r)
            for (int col = 0; col < PixelBoard::numCols; ++col) PixelBoardAccess::ClearCell(*board, r, col, PixelBoard::GrainExit::Vanish);
        if (c.pileTop >= 0) PlaceGrain(c.pileTop, 30, 0);
        SetHolder(1, c.shape, 0);
        BeginDrag(3, 1);
        MoveTo(3, {2.1f, 4.0f});
        int top = -1, bottom = 1000;
        for (SceneObject* g : Preview()) {
            top = std::max(top, g->GetComponent<Pixel>()->row);
            bottom = std::min(bottom, g->GetComponent<Pixel>()->row);
        }
        EXPECT_EQ(PixelBoardAccess::tempTetrominoRow(*board), c.top) << c.pileTop << "/" << c.shape;
        EXPECT_EQ(top, c.top) << c.pileTop << "/" << c.shape;
        EXPECT_EQ(bottom, c.bottom) << c.pileTop << "/" << c.shape;
        EXPECT_NEAR(Preview().front()->WorldPosition().y, board->CellCoordinates()[c.top][0].y, 1e-6);
        Lift(3, HolderCentre(1));  // cancel
        ExpectNoDragLeft("cancel");
    }
}

TEST_F(DragFixture, TheMiddleGrainAndTheExtremes) {
    StartWithHolders();
    EXPECT_EQ(board->GetMiddlePixelIndex({}), 0);
    EXPECT_EQ(board->GetRightMostPixelPosX({}), -10.0f);
    EXPECT_EQ(board->GetLeftMostPixelPosX({}), 10.0f);

    // Centred at x 2.1 (column 42): for an even width the later of the two middle columns wins,
    // and the last grain in list order lies in the bottom row.
    struct Case {
        int shape;
        int firstCol;
    };
    for (const Case c : {Case{1, 34}, Case{2, 30}, Case{0, 26}}) {
        const auto& mask = *Tetromino::ByShapeNumber(c.shape);
        PixelBoardAccess::CreateTempTetromino(*board, mask, 2.1f, 0);
        SceneObject* middle = MiddleGrain();
        ASSERT_NE(middle, nullptr);
        const int w = Tetromino::Cols(mask);
        const float centre = (board->GetLeftMostPixelPosX(Preview()) + board->GetRightMostPixelPosX(Preview())) / 2;
        EXPECT_LT(std::fabs(middle->WorldPosition().x - centre), 0.05f) << c.shape;
        EXPECT_EQ(middle->GetComponent<Pixel>()->row, PixelBoardAccess::tempTetrominoRow(*board) - Tetromino::Rows(mask) + 1) << c.shape;
        if (w % 2 == 0) {
            EXPECT_EQ(middle->GetComponent<Pixel>()->col, c.firstCol + w / 2) << c.shape;
        }
        EXPECT_NEAR(board->GetLeftMostPixelPosX(Preview()), 0.05f * static_cast<float>(c.firstCol), 1e-5) << c.shape;

        // Pushed against either wall the extreme grain stops at 0 or 4.19; in between it follows.
        PixelBoardAccess::MoveTempTetromino(*board, -5.0f, 0.0f);
        EXPECT_NEAR(board->GetLeftMostPixelPosX(Preview()), 0.0f, 1e-5) << c.shape;
        PixelBoardAccess::MoveTempTetromino(*board, 9.0f, 0.0f);
        EXPECT_NEAR(board->GetRightMostPixelPosX(Preview()), 4.19f, 1e-5) << c.shape;
        PixelBoardAccess::MoveTempTetromino(*board, 2.0f, 0.0f);
        EXPECT_NEAR(middle->WorldPosition().x, 2.0f, 1e-5) << c.shape;
        PixelBoardAccess::MoveTempTetromino(*board, kNaN, 0.0f);
        EXPECT_NEAR(middle->WorldPosition().x, 2.0f, 1e-5) << c.shape << ": a broken x moves nothing";
        PixelBoardAccess::DestroyTempTetromino(*board);
        EXPECT_EQ(GrainObjects(), 0);
    }
}

TEST_F(DragFixture, TheMiddleGrainIsTheCentreColumnsForEveryShapeAndX) {
    // The grain that stays under the finger is the centre column's (for an even width the right
    // one of the two middle columns, the later in list order), in the preview's bottom row, wherever
    // the preview is built: the walls clamp the first column, the x in between varies it.
    StartWithHolders();
    for (int shape = 0; shape < 8; ++shape) {
        const auto& mask = *Tetromino::ByShapeNumber(shape);
        const int w = Tetromino::Cols(mask);
        for (int step = 0; step <= 430; ++step) {
            const float x = -0.05f + 0.01f * static_cast<float>(step);
            PixelBoardAccess::CreateTempTetromino(*board, mask, x, 0);
            int firstCol = 1000;
            for (SceneObject* g : Preview()) firstCol = std::min(firstCol, g->GetComponent<Pixel>()->col);
            SceneObject* middle = MiddleGrain();
            ASSERT_NE(middle, nullptr);
            ASSERT_EQ(middle->GetComponent<Pixel>()->col, firstCol + w / 2) << "shape " << shape << " at x " << x;
            ASSERT_EQ(middle->GetComponent<Pixel>()->row, PixelBoardAccess::tempTetrominoRow(*board) - Tetromino::Rows(mask) + 1)
                << "shape " << shape << " at x " << x;
            PixelBoardAccess::DestroyTempTetromino(*board);
        }
    }
}

TEST_F(DragFixture, BrokenOrCrowdedInputLeavesNoDragAndNoPreviewBehind) {
    enum class Act { NaNMoveAndLift, HugeDownRight, HugeUpLeft, TwelveFingersAllLift, TwelveFingersOneStays, TapInOneFrame };
    struct Case {
        const char* what;
        Act act;
        bool drops;
    };
    const Case cases[] = {
        {"moves and lifts at NaN and infinity", Act::NaNMoveAndLift, true},
        {"a huge move down and right, lifted there", Act::HugeDownRight, false},
        {"a huge move up and left, lifted there", Act::HugeUpLeft, true},
        {"twelve fingers, all lifted at once", Act::TwelveFingersAllLift, false},
        {"twelve fingers, one stays down", Act::TwelveFingersOneStays, false},
        {"a tap inside one frame", Act::TapInOneFrame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithHolders();
        SetHolder(0, 1, 0);
        TouchQueue& touches = session->Touches();
        switch (c.act) {
            case Act::NaNMoveAndLift:
                BeginDrag(1, 0);
                MoveTo(1, {2.0f, 2.5f});
                touches.Move(1, {kNaN, 300.0f});
                touches.Move(1, {std::numeric_limits<float>::infinity(), 300.0f});
                Frames(1);
                EXPECT_NEAR(MiddleGrain()->WorldPosition().x, 2.0f, 1e-4);
                touches.Up(1, {kNaN, kNaN});
                Frames(2);
                break;
            case Act::HugeDownRight:
            case Act::HugeUpLeft: {
                BeginDrag(1, 0);
                MoveTo(1, {2.0f, 2.5f});
                const float s = c.act == Act::HugeDownRight ? 1e30f : -1e30f;
                touches.Move(1, {s, s});
                Frames(1);
                if (c.act == Act::HugeUpLeft) {
                    EXPECT_NEAR(board->GetLeftMostPixelPosX(Preview()), 0.0f, 1e-5);
                } else {
                    EXPECT_FALSE(PreviewShown());
                }
                touches.Up(1, {s, s});
                Frames(2);
                break;
            }
            case Act::TwelveFingersAllLift:
            case Act::TwelveFingersOneStays: {
                // Three fingers on the board ahead of the tracked one, then eight more, some in squares.
                for (int f = 0; f < 3; ++f) Down(f, {1.0f + static_cast<float>(f), 3.0f});
                Down(3, HolderCentre(0));
                for (int f = 4; f < 12; ++f) Down(f, f % 2 ? HolderCentre(f % 3) : Vector2{0.5f * static_cast<float>(f - 4), 1.0f});
                Frames(2);
                EXPECT_EQ(LogCount("Valid Touch Start 3"), 1);
                for (int i = 4; i < 12; ++i) EXPECT_EQ(LogCount("New touch : " + std::to_string(i)), 1) << i;
                EXPECT_EQ(PixelBoardAccess::shapeHolderIndex(*board), 0);
                const int last = c.act == Act::TwelveFingersOneStays ? 11 : 12;
                for (int f = 0; f < last; ++f) Up(f, f == 3 ? HolderCentre(0) : Vector2{2.0f, 2.0f});
                Frames(3);
                break;
            }
            case Act::TapInOneFrame:
                Down(1, HolderCentre(0));
                Up(1, HolderCentre(0));
                Frames(4);
                break;
        }
        ExpectNoDragLeft(c.what);
        EXPECT_EQ(Holder(0).GetPicture() == nullptr, c.drops);
        WaitUntilQuiet();
        EXPECT_EQ(OccupiedCells(), c.drops ? 256 : 0);
        EXPECT_EQ(GrainObjects(), OccupiedCells());
        session.reset();
    }
}

}  // namespace
