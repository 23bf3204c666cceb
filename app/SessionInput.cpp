#include "app/SessionInput.h"

#include <algorithm>
#include <memory>

#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/GameSession.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "scene/GameScene.h"

PixelBoard* FindBoard(const Scene& scene) {
    SceneObject* o = scene.Find("PixelBoard");
    return o ? o->GetComponent<PixelBoard>() : nullptr;
}

bool BoardIsIdle(PixelBoard& b) {
    const auto& falling = PixelBoardAccess::shapePixelsList(b);
    return (!falling || falling->empty()) && !PixelBoardAccess::isOrganizing(b) && !PixelBoardAccess::organizeIsPaused(b) &&
           !b.startBombFall && !b.isBombFalling && !b.isBombActive;
}

Vector2 WorldToScreen(const Scene& scene, Vector2 world) {
    const Camera* camera = scene.MainCamera();
    return camera ? camera->WorldToScreen(world) : world;
}

void DragShape(GameSession& session, int fingerId, int holder, Vector2 world) {
    Scene& scene = session.GetEngine();
    const Vector2 start = WorldToScreen(scene, layout::kHolderCentres[holder]);
    session.Touches().Down(fingerId, start);
    session.RunFrames(1);
    const Vector2 target = WorldToScreen(scene, world);
    session.Touches().Move(fingerId, target);
    session.RunFrames(2);
    session.Touches().Up(fingerId, WorldToScreen(scene, world));
    session.RunFrames(2);
}

bool PressButton(GameSession& session, const std::string& handler, std::string* why) {
    // No finger reaches a button before the scene's first frame has started its objects.
    if (!session.SceneStarted()) session.RunFrames(1);
    ButtonRouter& buttons = session.GetEngine().Buttons();
    std::string reason = buttons.WhyNotPressable(handler);
    if (!reason.empty()) {
        if (why) *why = std::move(reason);
        return false;
    }
    // Looked up again when the frame begins: the press goes to whatever button is shown then.
    buttons.QueuePress(handler);
    session.RunFrames(1);
    return true;
}

namespace {
// The board in world units: 85 columns 0.05 apart from x = 0 to 4.2. The preview of a held shape
// stops with its grains between 0 and 4.19 (PixelBoard::MoveTempTetromino).
constexpr float kColumnWidth = 0.05f;
constexpr float kBoardRightX = 4.2f;
constexpr float kPreviewLeftWall = 0.0f;
constexpr float kPreviewRightWall = 4.19f;
// Where the keyboard's finger carries a shape: over the middle of the board, well above the holders.
constexpr float kAimY = 2.5f;
}  // namespace

KeyboardPlay::Layout KeyboardLayout() {
    KeyboardPlay::Layout l;
    for (std::size_t i = 0; i < l.holders.size(); ++i) l.holders[i] = layout::kHolderCentres[i];
    l.aimY = kAimY;
    l.startX = 0.5f * kBoardRightX;
    l.step = kColumnWidth;
    l.minX = 0.0f;
    l.maxX = kBoardRightX;
    l.settingsButtons = {"CloseSettingsScreen", "EnableSettingScreen"};
    return l;
}

KeyboardPlay::Board KeyboardBoard(const Engine& engine) {
    const Scene& scene = engine;
    KeyboardPlay::Board board;
    board.shapeInFlight = [&scene] {
        PixelBoard* b = FindBoard(scene);
        const auto& falling = b ? PixelBoardAccess::shapePixelsList(*b) : nullptr;
        return falling && !falling->empty();
    };
    board.reach = [&scene]() -> std::optional<std::pair<float, float>> {
        PixelBoard* b = FindBoard(scene);
        if (!b) return std::nullopt;
        const auto& preview = PixelBoardAccess::tempShapePixelsList(*b);
        if (!preview || preview->empty()) return std::nullopt;
        // The preview follows the finger with its middle grain and stops where it meets a wall
        // (PixelBoard::MoveTempTetromino): its middle goes from its left part's width off the left
        // wall to its right part's width off the right one.
        const int middle = PixelBoardAccess::tempTetrminoMiddleIndex(*b);
        const std::size_t m = middle >= 0 && static_cast<std::size_t>(middle) < preview->size() ? static_cast<std::size_t>(middle) : 0;
        const float mid = (*preview)[m]->WorldPosition().x;
        float left = mid, right = mid;
        for (const SceneObject* grain : *preview) {
            left = std::min(left, grain->WorldPosition().x);
            right = std::max(right, grain->WorldPosition().x);
        }
        return std::make_pair(mid - left + kPreviewLeftWall, mid - right + kPreviewRightWall);
    };
    // The board and the menu, found again only when the scene's buttons changed (a reload does):
    // asked after frames, where a search of thousands of grains each time would cost.
    struct Found {
        long long at = -1;
        PixelBoard* board = nullptr;
        const SceneObject* menu = nullptr;
    };
    board.inPlay = [&engine, found = std::make_shared<Found>()] {
        if (found->at != engine.ButtonChanges()) {
            found->board = FindBoard(engine);
            found->menu = engine.Find("MainMenuCanvas");
            found->at = engine.ButtonChanges();
        }
        PixelBoard* b = found->board;
        return b && !b->IsGameOver() && !PixelBoardAccess::BlockControlsFlag(*b) && !(found->menu && found->menu->ActiveInHierarchy()) &&
               engine.Overlays().TopLayer() == 0;
    };
    return board;
}
