// The real scene built headless, with helpers that lay sand on the board the way the game does:
// grains cloned from the board's template, coloured through SetPixelColor, entered in the grid.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "tests/TestSupport.h"

struct SandBoard : ::testing::Test {
    using CellState = PixelBoard::CellState;
    static constexpr int kRows = PixelBoard::numRows;
    static constexpr int kCols = PixelBoard::numCols;

    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;

    void SetUp() override {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path());
        ASSERT_TRUE(session);
        session->RunFrames(1);
        board = FindComponent<PixelBoard>(session->GetEngine(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        // The menu may keep the gameplay objects hidden until Play; the board must be alive here.
        if (!board->Object().ActiveInHierarchy()) {
            for (SceneObject* o = &board->Object(); o; o = o->Parent()) o->SetActive(true);
            session->RunFrames(1);
        }
        ASSERT_TRUE(board->Object().ActiveInHierarchy());
    }

    // A new game on the same data folder, for the next row of a table.
    void Fresh() {
        session.reset();
        board = nullptr;
        // The last case's board was saved when it came to rest; a fresh board starts without it.
        std::filesystem::remove(dir.File("gamedata.json"));
        SetUp();
    }

    Scene& GetScene() { return session->GetEngine(); }
    const PixelBoard::Grid<CellState>& States() { return board->CellGrid().States(); }
    const PixelBoard::Grid<SceneObject*>& Grains() { return board->CellGrid().Grains(); }
    Vector2 Coord(int r, int c) { return board->CellCoordinates()[r][c]; }
    void Frames(long long n) { session->RunFrames(n); }

    // A settled grain of `colorNum` on (r, c); with Blocked, an obstacle as a saved game brings it.
    SceneObject* Grain(int r, int c, int colorNum, CellState state = CellState::Occupied) {
        return PixelBoardAccess::PlaceGrain(*board, r, c, colorNum, state);
    }
    void Block(int r, int c) { Grain(r, c, 0, CellState::Blocked); }
    void Row(int r, int colorNum, int fromCol = 0, int toCol = kCols - 1) {
        for (int c = fromCol; c <= toCol; ++c) Grain(r, c, colorNum);
    }
    int ColorAt(int r, int c) { return Grains()[r][c]->GetComponent<Pixel>()->GetPixelColorNum(); }
    bool RowIs(int r, CellState s) {
        for (int c = 0; c < kCols; ++c)
            if (States()[r][c] != s) return false;
        return true;
    }
    int OccupiedCount() {
        int n = 0;
        for (auto& row : States())
            for (auto s : row) n += s == CellState::Occupied;
        return n;
    }

    void StartSettling() { board->StartRoutine(PixelBoardAccess::OrganizePixels(*board)); }
    void StartCheck() { board->StartRoutine(PixelBoardAccess::CheckForMatchingRows(*board)); }
    // Lets the block's mask start with 11 empty rows above the sand, as the drag sets it.
    void Drop(const std::vector<std::vector<int>>& mask, int overCol, int colorNum) {
        const int rows = static_cast<int>(mask.size());
        PixelBoardAccess::tempTetrominoRow(*board) = std::min(board->GetLowestEmptyRow() + rows + 10, kRows - 1);
        PixelBoardAccess::CreateTetromino(*board, mask, Coord(0, overCol).x, colorNum);
    }
    const std::vector<SceneObject*>& Falling() { return *PixelBoardAccess::shapePixelsList(*board); }

    // Live grains on the board that are not on their way out (the template and vanishing grains aside).
    std::vector<SceneObject*> LiveGrains() {
        std::vector<SceneObject*> out;
        for (const auto& child : board->Object().Children()) {
            SceneObject* o = child.get();
            if (o == board->pixel || o->IsDestroyed() || !o->GetComponent<Pixel>()) continue;
            auto* anim = o->GetComponent<Animation>();
            if (anim && anim->IsEnabled() && anim->CurrentState() == "Destroy") continue;
            out.push_back(o);
        }
        return out;
    }

    // Every Occupied cell names its own live grain, drawn on the cell; no grain is named twice;
    // every live grain is either named by a cell (an obstacle's too) or still falling.
    void ExpectSoundGrid() {
        std::set<SceneObject*> named;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                if (States()[r][c] == CellState::Blocked) named.insert(Grains()[r][c]);
                if (States()[r][c] != CellState::Occupied) continue;
                SceneObject* g = Grains()[r][c];
                ASSERT_NE(g, nullptr) << r << "," << c;
                EXPECT_TRUE(named.insert(g).second) << "grain named twice, at " << r << "," << c;
                EXPECT_EQ(g->WorldPosition().xy(), Coord(r, c)) << r << "," << c;
            }
        const std::set<SceneObject*> falling(Falling().begin(), Falling().end());
        for (SceneObject* g : LiveGrains())
            EXPECT_TRUE(named.count(g) || falling.count(g)) << "a grain no cell refers to";
    }
};
