// The real scene, headless, driven through the engine's touch input in world coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoardAccess.h"
#include "Scripts/PlayerInputManager.h"
#include "Scripts/Tetromino.h"
#include "platform/Preferences.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"

struct PlayFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;
    PixelBoard* board = nullptr;
    PlayerInputManager* input = nullptr;
    Camera* camera = nullptr;

    // The game after its first frame; a passed tutorial unless told otherwise, so colours vary.
    void Start(bool tutorialPassed = true, unsigned long long seed = 1) {
        session.reset();  // a folder has one running game: the last one lets it go first
        session = StartSession(dir.Path(), seed);
        ASSERT_TRUE(session);
        if (tutorialPassed) session->Prefs().SetInt("TutorialPassed", 1);
        session->RunFrames(1);
        Scene& scene = session->GetEngine();
        board = FindComponent<PixelBoard>(scene, "PixelBoard");
        input = FindComponent<PlayerInputManager>(scene, "PlayerInputManager");
        camera = scene.MainCamera();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(camera, nullptr);
    }

    Scene& GetScene() { return session->GetEngine(); }
    void Frames(int n) { session->RunFrames(n); }

    Vector2 ToScreen(Vector2 world) const { return camera->WorldToScreen(world); }
    void Down(int finger, Vector2 world) { session->Touches().Down(finger, ToScreen(world)); }
    void Move(int finger, Vector2 world) { session->Touches().Move(finger, ToScreen(world)); }
    void Up(int finger, Vector2 world) { session->Touches().Up(finger, ToScreen(world)); }

    // Holder centres and a point well over the board.
    static Vector2 HolderCentre(int i) { return {0.705f + 1.4f * static_cast<float>(i), -0.775f}; }

    int LogCount(const std::string& text) const {
        const auto& entries = session->GetEngine().Logs().Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.text == text; }));
    }
    void ClearLog() { session->GetEngine().Logs().Clear(); }

    SpriteView& Holder(int i) { return *board->shapesHolder[static_cast<std::size_t>(i)]; }
    bool HoldersAllFilled() {
        for (int i = 0; i < 3; ++i)
            if (!Holder(i).GetPicture()) return false;
        return true;
    }
    // Runs frames until the refill has put a shape in every holder.
    void WaitForHolders() {
        for (int n = 0; n < 90 && !HoldersAllFilled(); ++n) Frames(1);
        ASSERT_TRUE(HoldersAllFilled());
    }
    // Puts shape `shape` in palette colour `colorNum` into holder i, as the refill would.
    void SetHolder(int i, int shape, int colorNum) {
        PixelBoardAccess::shapeNumInHolder(*board)[static_cast<std::size_t>(i)] = shape;
        Holder(i).SetPicture(board->shapeSprites[static_cast<std::size_t>(shape)]);
        Holder(i).SetColor(board->pixelColors[static_cast<std::size_t>(colorNum)]);
    }
    bool HolderAtRest(int i) {
        const Vector2 rest = PixelBoardAccess::shapesHolderPositions(*board)[static_cast<std::size_t>(i)];
        const Vector3 at = Holder(i).Object().WorldPosition();
        return at.x == rest.x && at.y == rest.y && Holder(i).Shown() && Holder(i).DrawOrder() == 5;
    }

    std::vector<SceneObject*>& Preview() { return *PixelBoardAccess::tempShapePixelsList(*board); }
    bool PreviewShown() {
        auto& p = Preview();
        return !p.empty() && std::all_of(p.begin(), p.end(), [](SceneObject* g) { return g->ActiveInHierarchy(); });
    }
    bool MarkerShown() { return board->shapeProjection->ActiveInHierarchy(); }
    // Grains under the board, the template aside.
    int GrainObjects() {
        int n = 0;
        for (const auto& child : board->Object().Children())
            if (child.get() != board->pixel && child->GetComponent<Pixel>()) ++n;
        return n;
    }
    float RightMostPreviewX() {
        float x = -10.0f;
        for (SceneObject* g : Preview()) x = std::max(x, g->WorldPosition().x);
        return x;
    }

    // A settled grain of colour `colorNum` in cell (r, c), as a landing leaves it.
    void PlaceGrain(int r, int c, int colorNum) { PixelBoardAccess::PlaceGrain(*board, r, c, colorNum); }
    int OccupiedCells() {
        int n = 0;
        for (const auto& row : board->CellGrid().States())
            n += static_cast<int>(std::count(row.begin(), row.end(), PixelBoard::CellState::Occupied));
        return n;
    }
};
