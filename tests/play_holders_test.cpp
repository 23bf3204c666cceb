// The shape holders: refill on real time, the colour rule, the colour lookup, the way back to rest,
// and the pictures the holders show.
#include <gtest/gtest.h>

#include <set>

#include "engine/AudioSource.h"
#include "scene/HolderPictures.h"
#include "tests/play_fixture.h"

namespace {

// Runs the headless game frame by frame and checks how the three shape holders fill up, choose
// colours and return to rest. A started session begins with empty holders. The tests advance
// frames, then read the pictures, colours and recorded sound cues, and use PixelBoardAccess to
// read or force board state such as the score or the game-over flag. A clip has to be attached
// before the refill whose cues are counted. The last test needs no session and inspects the
// generated pictures pixel by pixel.
struct HolderFixture : PlayFixture {
    // Gives every holder a short clip so that its refill sound shows in the recorded cues.
    void GiveHoldersAClip() {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "refill";
        clip->samples.assign(441, 0.0f);
        // All three holders share this one silent clip; CuesFrom still tells them apart because it
        // matches the cue's object name.
        for (int i = 0; i < 3; ++i) Holder(i).Object().GetComponent<AudioSource>()->clip = clip;
    }
    int CuesFrom(const std::string& object) {
        int n = 0;
        for (const auto& cue : session->Recorded()->Cues()) n += cue.object == object ? 1 : 0;
        return n;
    }
};

TEST_F(HolderFixture, EmptyHoldersRefillOneByOneOnRealTime) {
    session.reset();  // a folder has one running game: the last one lets it go first
    // Start() is not used because it already runs a frame, and the empty holders must be seen
    // before that. The fixture's input and camera stay null here, so the touch helpers can't be
    // used in this test.
    session = StartSession(dir.Path());
    ASSERT_TRUE(session);
    session->Prefs().SetInt("TutorialPassed", 1);
    board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
    GiveHoldersAClip();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Holder(i).GetPicture(), nullptr) << "the scene starts with empty holders";

    // A screen that stops game time does not hold the refill back.
    Frames(1);
    ASSERT_TRUE(PixelBoardAccess::isFillingShapeHolder(*board));
    // The refill is already running at this point, so the fill times below count from its first
    // frame.
    const double started = GetScene().Time().RealTime();
    board->milestoneScreenOn = true;
    GetScene().Time().SetTimeScale(0.0f);

    // -1 means not filled yet, so each holder is examined once, in the frame its picture first
    // appears.
    double filledAt[3] = {-1, -1, -1};
    for (int n = 0; n < 60; ++n) {
        Frames(1);
        for (int i = 0; i < 3; ++i) {
            if (filledAt[i] < 0 && Holder(i).GetPicture()) {
                filledAt[i] = GetScene().Time().RealTime() - started;
                auto* pop = Holder(i).Object().GetComponent<Animation>();
                EXPECT_EQ(pop->CurrentState(), "Pop") << i;
                EXPECT_EQ(CuesFrom("shapesHolder" + std::to_string(i)), 1) << i;
                const int shape = PixelBoardAccess::shapeNumInHolder(*board)[static_cast<std::size_t>(i)];
                ASSERT_GE(shape, 0);
                ASSERT_LE(shape, 7);
                EXPECT_EQ(Holder(i).GetPicture(), board->shapeSprites[static_cast<std::size_t>(shape)]);
                // GetColorNum gives 7 for a colour outside the palette, so this bound also rejects
                // an unmatched colour.
                EXPECT_LT(board->GetColorNum(Holder(i).GetColor()), 3) << "a palette colour of the first three";
            }
        }
    }
    const double frame = 1.0 / 30.0;
    for (int i = 0; i < 3; ++i) {
        // Holder i is due 0.33 s after the one before: 0.33, 0.66 and 0.99 s. A fill shows only at
        // a frame boundary, hence one frame of slack above. A holder that stayed empty still has
        // -1 and fails here.
        EXPECT_GE(filledAt[i], 0.33 * (i + 1) - 1e-6) << i;
        EXPECT_LE(filledAt[i], 0.33 * (i + 1) + frame + 1e-6) << i;
    }
    EXPECT_FALSE(PixelBoardAccess::isFillingShapeHolder(*board));
    EXPECT_EQ(GetScene().Time().TimeScale(), 0.0f);
}

TEST_F(HolderFixture, NoRefillWhileOneHolderIsFilledAndOneRefillOnceAllAreEmpty) {
    Start();
    GiveHoldersAClip();
    WaitForHolders();
    // Only the picture is cleared; the number in shapeNumInHolder stays, and the refill further
    // down must start all the same.
    Holder(0).SetPicture(nullptr);
    Holder(1).SetPicture(nullptr);
    Frames(120);
    EXPECT_EQ(Holder(0).GetPicture(), nullptr);
    EXPECT_EQ(Holder(1).GetPicture(), nullptr);
    EXPECT_FALSE(PixelBoardAccess::isFillingShapeHolder(*board));

    // Drops the cues of the opening refill, so the count of one below covers the second refill
    // alone.
    session->Recorded()->ClearCues();
    Holder(2).SetPicture(nullptr);
    Frames(1);
    EXPECT_TRUE(PixelBoardAccess::isFillingShapeHolder(*board));
    Frames(45);
    EXPECT_TRUE(HoldersAllFilled());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CuesFrom("shapesHolder" + std::to_string(i)), 1) << "one refill, one sound each";
}

TEST_F(HolderFixture, GameOverDuringARefillLeavesTheRestEmpty) {
    Start();
    // Stops in the frame holder 0 fills, while holder 1 is still about 0.33 s away, so the flag
    // lands in the middle of the refill.
    for (int n = 0; n < 60 && !Holder(0).GetPicture(); ++n) Frames(1);
    ASSERT_NE(Holder(0).GetPicture(), nullptr);
    PixelBoardAccess::gameOverFlag(*board) = true;
    Frames(40);
    EXPECT_EQ(Holder(1).GetPicture(), nullptr);
    EXPECT_EQ(Holder(2).GetPicture(), nullptr);
}

TEST_F(HolderFixture, NewShapeColoursFollowTheScoreAndTheTutorial) {
    struct Case {
        int score;
        bool tutorialPassed;
        int colours;
    };
    // The score cases sit on both sides of the steps, as 49999 gives three colours and 50000 four.
    // The last row shows that an unpassed tutorial outweighs even the top score and leaves only
    // colour 0.
    const Case cases[] = {
        {0, true, 3},       {49999, true, 3},  {50000, true, 4},     {249999, true, 4}, {250000, true, 5},
        {500000, true, 6},  {999999, true, 6}, {1000000, true, 7},   {1000000, false, 1},
    };
    Start();
    for (const Case& c : cases) {
        session->Prefs().SetInt("TutorialPassed", c.tutorialPassed ? 1 : 0);
        PixelBoardAccess::score(*board) = c.score;
        std::set<int> seen;
        // 400 draws give each of the eight shapes 50 turns and make a missed colour very unlikely
        // even with seven to choose from. The sets must be equal, so an extra colour fails as well
        // as a missing one.
        for (int n = 0; n < 400; ++n) {
            const int shape = n % 8;
            PixelBoardAccess::CreateTetrominoRandom(*board, &Holder(1), shape);
            EXPECT_EQ(Holder(1).GetPicture(), board->shapeSprites[static_cast<std::size_t>(shape)]);
            seen.insert(board->GetColorNum(Holder(1).GetColor()));
        }
        std::set<int> expected;
        for (int k = 0; k < c.colours; ++k) expected.insert(k);
        EXPECT_EQ(seen, expected) << "score " << c.score << (c.tutorialPassed ? "" : " before the tutorial");
    }
}

TEST_F(HolderFixture, ColourLookupHasATightTolerance) {
    Start();
    const auto palette = board->pixelColors;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(board->GetColorNum(palette[static_cast<std::size_t>(i)]), i);

    struct Case {
        const char* what;
        Color offset;
        int expected;
    };
    // Palette indices run from 0 to 6, and 7 means no match. A shift of 0.01 in a single channel,
    // alpha included, must already miss entry 4, while 2e-6 must still find it.
    const Case cases[] = {
        {"0.01 red", {0.01f, 0, 0, 0}, 7},
        {"0.01 green", {0, 0.01f, 0, 0}, 7},
        {"0.01 blue", {0, 0, -0.01f, 0}, 7},
        {"0.01 alpha", {0, 0, 0, -0.01f}, 7},
        {"rounding", {2e-6f, 0, 0, 0}, 4},
        {"a darker shade", {-0.1f * palette[4].r, -0.1f * palette[4].g, -0.1f * palette[4].b, 0}, 7},
    };
    const Color base = palette[4];
    for (const Case& c : cases) {
        const Color probe{base.r + c.offset.r, base.g + c.offset.g, base.b + c.offset.b, base.a + c.offset.a};
        EXPECT_EQ(board->GetColorNum(probe), c.expected) << c.what;
    }
    // Equal entries map to the lower index.
    board->pixelColors[5] = board->pixelColors[2];
    EXPECT_EQ(board->GetColorNum(board->pixelColors[5]), 2);
}

TEST_F(HolderFixture, ResetPutsEveryHolderBackShownAtDrawOrderFive) {
    Start();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(HolderAtRest(i)) << i;
    for (int i = 0; i < 3; ++i) {
        const Vector2 rest = PixelBoardAccess::shapesHolderPositions(*board)[static_cast<std::size_t>(i)];
        EXPECT_NEAR(rest.x, HolderCentre(i).x, 1e-6) << "each holder rests in its square";
        EXPECT_NEAR(rest.y, HolderCentre(i).y, 1e-6);
    }
    // Upsets everything HolderAtRest compares: position, visibility and draw order. That
    // comparison is exact, so the reset has to restore the stored rest position itself, not a
    // value close to it.
    Holder(1).Object().SetWorldPosition(Vector3(3.0f, 2.0f, 0.0f));
    Holder(1).SetShown(false);
    Holder(1).SetDrawOrder(40);
    PixelBoardAccess::ResetShapeHolderPositions(*board);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(HolderAtRest(i)) << i;
}

TEST(HolderPictures, EachPictureShowsItsMaskTheRightWayUp) {
    const auto pictures = holderpictures::ShapePictures();
    constexpr int k = holderpictures::kPixelsPerCell;
    // Grain counts and, for the asymmetric shapes, which end of the picture carries the wide band.
    struct Case {
        int shape;
        int grains;
        int bottomCells, topCells;  // opaque cells across the lowest and the highest opaque row
        bool topStartsFurtherRight; // the highest row's first opaque cell lies right of the lowest row's
    };
    // Shape 2 has 25 cells in its lowest row and 9 in its highest, so a picture drawn upside down
    // would swap the two counts and fail.
    const Case cases[] = {{0, 231, 33, 33, false}, {1, 256, 16, 16, false}, {2, 238, 25, 9, true}, {3, 224, 16, 16, true},
                          {4, 224, 16, 16, false}, {5, 238, 9, 25, false},  {6, 217, 24, 7, false}, {7, 217, 24, 7, true}};
    for (const Case& c : cases) {
        const Picture& p = *pictures[static_cast<std::size_t>(c.shape)];
        ASSERT_EQ(p.width, p.height);
        int opaque = 0, top = -1, bottom = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.pixels[static_cast<std::size_t>(y * p.width + x)] >> 24) {
                    ++opaque;
                    // The scan runs from y 0 upwards, so the first opaque pixel fixes the top row
                    // and the last one seen leaves the bottom row.
                    if (top < 0) top = y;
                    bottom = y;
                }
        // Each cell is a k by k block of opaque pixels, so shape 1 with 256 grains needs 256 * k *
        // k of them.
        EXPECT_EQ(opaque, c.grains * k * k) << c.shape;
        auto rowCells = [&](int y, int* firstX) {
            int n = 0;
            *firstX = -1;
            for (int x = 0; x < p.width; ++x)
                if (p.pixels[static_cast<std::size_t>(y * p.width + x)] >> 24) {
                    if (*firstX < 0) *firstX = x;
                    ++n;
                }
            return n / k;
        };
        int bottomX = 0, topX = 0;
        EXPECT_EQ(rowCells(bottom, &bottomX), c.bottomCells) << c.shape;
        EXPECT_EQ(rowCells(top, &topX), c.topCells) << c.shape;
        // Shapes 3 and 4 agree in grain count and both row widths, as do 6 and 7, so only this
        // comparison catches a left-right mix-up. Equal starts count as false.
        EXPECT_EQ(topX > bottomX, c.topStartsFurtherRight) << c.shape;
    }
}

}  // namespace
