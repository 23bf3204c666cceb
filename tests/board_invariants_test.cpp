// The soak's per-frame board checks: quiet through real play, and each one speaks up on the fault
// it is there for.
#include <functional>

#include "app/BoardInvariants.h"
#include "tests/sand_fixture.h"

namespace {

struct Invariants : SandBoard {
    BoardInvariants check;
    std::string Check() { return check.Check(session->GetEngine(), *board); }
};

TEST_F(Invariants, HoldEveryFrameOfADropSettleAndClear) {
    Row(0, 1, 0, kCols - 12);
    Grain(1, 3, 2);
    ASSERT_EQ(Check(), "");
    // A block that completes the bottom row: it falls, lands, settles and the row vanishes.
    Drop({{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, kCols - 6, 1);
    bool sawFalling = false, sawVanishing = false;
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        sawFalling |= !Falling().empty();
        GetScene().ForEachObject([&](SceneObject& o) {
            const Animation* a = o.GetComponent<Pixel>() ? o.GetComponent<Animation>() : nullptr;
            sawVanishing |= a && a->CurrentState() == "Destroy" && !o.IsDestroyed();
        });
        ASSERT_EQ(Check(), "") << "frame " << f;
    }
    EXPECT_TRUE(sawFalling);
    EXPECT_TRUE(sawVanishing) << "the row was to be cleared";
    EXPECT_GT(board->GetCurrentScore(), 0);
}

TEST_F(Invariants, NameTheFaultTheyFind) {
    struct Case {
        const char* fault;
        std::function<void(Invariants&)> make;
        const char* expected;
    };
    const Case cases[] = {
        {"one grain on two cells",
         [](Invariants& t) { PixelBoardAccess::PlaceGrain(*t.board, 0, 1, *t.Grain(0, 0, 1)); },
         "a grain is in a cell and in a cell"},
        {"a grain off its cell", [](Invariants& t) { t.Grain(4, 4, 1)->SetWorldPosition({1.0f, 1.0f, 0.0f}); },
         "the grain of cell (4, 4) is at"},
        {"a grain cleared from its cell but kept alive",
         [](Invariants& t) {
             t.Grain(2, 2, 1);
             PixelBoardAccess::ClearCell(*t.board, 2, 2, PixelBoard::GrainExit::Keep);
         },
         "is not settled, falling, previewed or vanishing"},
        {"a settled grain also in the falling block",
         [](Invariants& t) { PixelBoardAccess::shapePixelsList(*t.board)->push_back(t.Grain(0, 0, 1)); },
         "a grain is in a cell and in the falling block"},
        {"a lower score", [](Invariants& t) { PixelBoardAccess::score(*t.board) -= 1; }, "the score went down from 10 to 9"},
    };
    for (const Case& c : cases) {
        Fresh();
        check.NewBoard();
        PixelBoardAccess::score(*board) = 10;
        ASSERT_EQ(Check(), "") << c.fault;
        c.make(*this);
        EXPECT_NE(Check().find(c.expected), std::string::npos) << c.fault << ": " << Check();
    }
}

// A restart builds a new board, and the allocator often puts it where the old one was: only being
// told of the new scene, not the board's address, may start the score again.
TEST_F(Invariants, TheScoreStartsAgainOnlyWhenToldOfANewBoard) {
    PixelBoardAccess::score(*board) = 924;
    ASSERT_EQ(Check(), "");
    check.NewBoard();
    PixelBoardAccess::score(*board) = 0;  // the new game's board, at the old one's address
    EXPECT_EQ(Check(), "");
    PixelBoardAccess::score(*board) = 300;
    ASSERT_EQ(Check(), "");
    PixelBoardAccess::score(*board) = 299;
    EXPECT_EQ(Check(), "the score went down from 300 to 299");
}

}  // namespace
