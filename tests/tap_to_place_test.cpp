// Tap to place against the drag: the same holders aimed at the same points give the same board,
// score and log lines, because the taps steer one held touch through the drag's own route.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SessionInput.h"
#include "tests/play_fixture.h"

namespace {

struct Aim {
    int holder;
    Vector2 at;  // world point of the release (the drag) or of both board taps (tap to place)
};

// Columns across the board, the walls' clamps included (a point past either wall).
const std::vector<Aim> kMoves = {
    {1, {2.0f, 3.0f}}, {0, {4.4f, 3.2f}}, {2, {-0.3f, 2.5f}}, {1, {1.05f, 4.0f}}, {0, {3.3f, 2.0f}}, {2, {2.6f, 3.5f}},
};

struct TapFixture : PlayFixture {
    void StartFresh(bool tapToPlace) {
        session.reset();
        std::filesystem::remove(dir.File("gamedata.json"));
        std::filesystem::remove(dir.File("prefs.sqlite"));
        Start(true, 21);
        session->Prefs().SetInt("TapToPlace", tapToPlace ? 1 : 0);
        WaitForHolders();
        ClearLog();
    }
    void Tap(int finger, Vector2 world) {
        Down(finger, world);
        Frames(1);
        Up(finger, world);
        Frames(3);
    }
    void Drag(int finger, int holder, Vector2 world) {
        Down(finger, HolderCentre(holder));
        Frames(2);
        Move(finger, world);
        Frames(2);
        Up(finger, world);
        Frames(3);
    }
    void WaitUntilQuiet() {
        for (int n = 0; n < 900; ++n) {
            if (PixelBoardAccess::shapePixelsList(*board)->empty() && !PixelBoardAccess::isOrganizing(*board) &&
                HoldersAllFilledOrSomeLeft())
                break;
            Frames(1);
        }
        Frames(60);  // the match check's last frames and any refill
    }
    bool HoldersAllFilledOrSomeLeft() {
        for (int i = 0; i < 3; ++i)
            if (Holder(i).GetPicture()) return true;
        return false;
    }
    // The log lines of the drag: the touch scan's and the release's.
    std::vector<std::string> DragLog() {
        std::vector<std::string> out;
        for (const auto& e : GetScene().Log().Entries()) out.push_back(e.text);
        return out;
    }
    struct End {
        std::vector<std::vector<PixelBoard::CellState>> cells;
        int score = 0;
        std::vector<std::string> log;
        std::string savedGame;
    };
    End EndNow() {
        End e;
        for (const auto& row : board->CellGrid().States()) e.cells.emplace_back(row.begin(), row.end());
        e.score = PixelBoardAccess::score(*board);
        e.log = DragLog();
        session->Pause(true);  // saves the game
        e.savedGame = ReadBytes(dir.File("gamedata.json"));
        return e;
    }
};

TEST_F(TapFixture, TapsToAColumnPlaceAsADragToItDoes) {
    StartFresh(false);
    int finger = 1;
    for (const Aim& m : kMoves) {
        Drag(finger++, m.holder, m.at);
        WaitUntilQuiet();
    }
    const End dragged = EndNow();

    StartFresh(true);
    for (const Aim& m : kMoves) {
        Tap(finger++, HolderCentre(m.holder));
        EXPECT_TRUE(input->TapHolding());
        Tap(finger++, m.at);
        Tap(finger++, m.at);
        EXPECT_FALSE(input->TapHolding());
        WaitUntilQuiet();
    }
    const End tapped = EndNow();
    int occupied = 0;
    for (const auto& row : dragged.cells)
        occupied += static_cast<int>(std::count(row.begin(), row.end(), PixelBoard::CellState::Occupied));
    EXPECT_GT(occupied, 20) << "every move landed";
    EXPECT_EQ(dragged.score, tapped.score);
    EXPECT_TRUE(dragged.cells == tapped.cells) << "the taps left another board";
    EXPECT_EQ(dragged.log, tapped.log);
    EXPECT_EQ(dragged.savedGame, tapped.savedGame);
}

TEST_F(TapFixture, APickedUpShapeShowsInThePreviewMovesWithTapsAndGoesBackOnItsHolder) {
    StartFresh(true);
    const int shape = PixelBoardAccess::shapeNumInHolder(*board)[1];
    Tap(1, HolderCentre(1));
    // No board tap yet: the preview stands at the middle of the board.
    ASSERT_FALSE(Preview().empty());
    EXPECT_TRUE(Preview().front()->ActiveInHierarchy());
    EXPECT_NEAR(board->shapeProjection->WorldPosition().x, 2.1f, 0.06f);
    EXPECT_FALSE(Holder(1).Shown());

    // A tap on another column moves it there and drops nothing.
    Tap(2, {3.0f, 3.0f});
    EXPECT_NEAR(board->shapeProjection->WorldPosition().x, 3.0f, 1e-4);
    EXPECT_TRUE(PixelBoardAccess::shapePixelsList(*board)->empty());
    // A tap below the board, off every holder, changes nothing.
    Tap(3, {1.4f, -0.8f});
    EXPECT_TRUE(input->TapHolding());

    // Its own holder again: back in place, nothing dropped, the shape still there.
    Tap(4, HolderCentre(1));
    EXPECT_FALSE(input->TapHolding());
    EXPECT_TRUE(Preview().empty());
    EXPECT_TRUE(HolderAtRest(1));
    EXPECT_EQ(PixelBoardAccess::shapeNumInHolder(*board)[1], shape);
    EXPECT_TRUE(PixelBoardAccess::shapePixelsList(*board)->empty());

    // The next pick-up starts at the column of the last board tap.
    Tap(5, HolderCentre(0));
    EXPECT_NEAR(board->shapeProjection->WorldPosition().x, 3.0f, 1e-4);
    // A tap on the column where the preview stands drops it there.
    Tap(6, {3.01f, 1.0f});
    EXPECT_FALSE(input->TapHolding());
    EXPECT_FALSE(PixelBoardAccess::shapePixelsList(*board)->empty());
    for (int n = 0; n < 600 && !PixelBoardAccess::shapePixelsList(*board)->empty(); ++n) Frames(1);
    Frames(30);
    Tap(7, HolderCentre(2));
    ASSERT_TRUE(input->TapHolding());

    // The settings screen lets go of it, as it ends a drag; there the switch turns it off.
    std::string why;
    ASSERT_TRUE(PressButton(*session, "EnableSettingScreen", &why)) << why;
    Frames(30);
    EXPECT_FALSE(input->TapHolding());
    EXPECT_TRUE(HolderAtRest(2));
    ASSERT_TRUE(PressButton(*session, "ToggleTapToPlace", &why)) << why;
    EXPECT_EQ(session->Prefs().GetInt("TapToPlace"), 0);
    ASSERT_TRUE(PressButton(*session, "CloseSettingsScreen", &why)) << why;
    Frames(30);
    // Off, a drag works again and a tap picks nothing up.
    Tap(8, HolderCentre(1));
    EXPECT_FALSE(input->TapHolding());
    Down(9, HolderCentre(1));
    Frames(2);
    EXPECT_TRUE(input->IsTouchDown());
}

}  // namespace
