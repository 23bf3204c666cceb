#include "app/SessionInput.h"

#include "services/LocalAdService.h"

#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "app/GameSession.h"
#include "platform/Button.h"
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
    // The placeholder ad covers the screen, as in the window, where no tap reaches the game under it.
    if (session.Ads().IsShowing() && handler != "AdClose" && handler != "AdSkip" && buttons.HasButtonFor(handler))
        reason = "an ad covers the screen (finish it with {\"ad\": \"complete\"} or {\"ad\": \"close\"})";
    if (!reason.empty()) {
        if (why) *why = std::move(reason);
        return false;
    }
    // Looked up again when the frame begins: the press goes to whatever button is shown then.
    buttons.QueuePress(handler);
    session.RunFrames(1);
    return true;
}
