// The board's world objects: the board and its grain template, the walls, the ceiling warning,
// the bomb and its blast, and the backdrop of the board and the holders.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "Scripts/Destoyable.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/WallAnim.h"
#include "engine/ColorBlindLook.h"
#include "scene/Builders.h"
#include "scene/GameScene.h"
#include "scene/Pictures.h"
#include "scene/SceneKit.h"

using namespace scenekit;

namespace builders {

namespace {

// The grain template: a sprite, a vanishing clip that ends by destroying the grain, a game-over clip.
SceneObject& BuildGrainTemplate(Scene& scene, SceneObject& board) {
    SceneObject& grain = scene.CreateObject("pixel", &board);
    grain.SetActive(false);  // a template: clones are made active
    auto& view = grain.AddComponent<SpriteView>();
    view.SetSize({0.05f, 0.05f});
    view.SetDrawOrder(10);
    auto& anim = grain.AddComponent<Animation>();
    anim.SetEnabled(false);
    auto vanish = std::make_shared<AnimationClip>(*Clip("Destroy", 0.25f, ClipTime::Game, [](SceneObject& o, float t) {
        const float s = 1.0f - t;
        o.SetLocalScale({s, s});
        o.SetAlpha(1.0f - t);
    }));
    vanish->stateBehaviours.push_back(std::make_shared<Destoyable>());
    anim.AddTrigger("Destroy", vanish);
    anim.AddTrigger("GameOver", Clip("GameOver", 0.6f, ClipTime::Real, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.5f ? 1.0f - t : t);  // a dip: the top rows blink once
    }));
    grain.AddComponent<Pixel>();
    return grain;
}

// The walls light up in the cleared colour (WallAnim tints them as the flash starts), swell, and
// cool back to ink.
void BuildWalls(Scene& scene, SceneObject& essentials, PixelBoard& board) {
    SceneObject& wallObj = scene.CreateObject("WallAnim", &essentials);
    auto& walls = wallObj.AddComponent<WallAnim>();
    SpriteView& left = Sprite(scene, &wallObj, "LeftWall", {-0.08f, 2.55f}, {0.1f, 5.3f}, kInk, 5);
    SpriteView& right = Sprite(scene, &wallObj, "RightWall", {4.28f, 2.55f}, {0.1f, 5.3f}, kInk, 5);
    walls.LeftWall = &left.Object();
    walls.RightWall = &right.Object();
    // In the colour-blind look the walls flash in the look's colour of the cleared sand, unpatterned.
    for (SpriteView* v : {&left, &right}) {
        v->SetPattern(colorblind::kPlain);
        v->SetPatternColor(kInk);
    }
    auto from = std::make_shared<std::array<Color, 4>>();  // each wall's colour and look colour as the flash began
    std::array<SpriteView*, 2> views{&left, &right};
    wallObj.AddComponent<Animation>().AddTrigger("MatchEffect", Clip("MatchEffect", 0.6f, ClipTime::Game, [from, views](SceneObject&, float t) {
        const auto toInk = [](Color f, float u) { return Color{f.r + (kInk.r - f.r) * u, f.g + (kInk.g - f.g) * u, f.b + (kInk.b - f.b) * u, 1.0f}; };
        for (std::size_t k = 0; k < views.size(); ++k) {
            Color& f = (*from)[2 * k];
            Color& look = (*from)[2 * k + 1];
            if (t == 0.0f) {
                f = views[k]->GetColor();
                look = views[k]->PatternColor();
            }
            const float u = t < 0.35f ? 0.0f : (t - 0.35f) / 0.65f;
            views[k]->SetColor(toInk(f, u));
            views[k]->SetPatternColor(toInk(look, u));
            const float s = 1.0f + 0.6f * (1.0f - u) * (t < 0.35f ? 1.0f : 1.0f - u);
            views[k]->SetSize({0.1f * s, 5.3f});
        }
    }));
    board.WallAnim = &wallObj;
}

// A striped red band along the top rows, unseen until game over makes it blink.
void BuildCeilingWarning(Scene& scene, SceneObject& essentials, PixelBoard& board) {
    SpriteView& ceiling = Sprite(scene, &essentials, "GameOverCeilingAnim", {2.1f, 4.76f}, {4.25f, 0.8f}, kCoral, 4,
                                 pictures::GameIcons().ceilingWarning);
    auto& anim = ceiling.Object().AddComponent<Animation>();
    anim.AddTrigger("Start", Clip("Start", 1.0f, ClipTime::Real));
    anim.AddTrigger("GameOver", Clip("GameOver", 0.8f, ClipTime::Real, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t);
    }));
    anim.AddTrigger("Stop", Clip("Stop", 0.01f, ClipTime::Real, [](SceneObject& o, float) { o.SetAlpha(0.0f); }));
    ceiling.Object().SetAlpha(0.0f);
    board.GameOverCeilingAnim = &ceiling.Object();
}

}  // namespace

PixelBoard& BuildBoard(Scene& scene, SceneObject& essentials) {
    SceneObject& boardObj = scene.CreateObject("PixelBoard", &essentials);
    auto& board = boardObj.AddComponent<PixelBoard>();
    board.pixel = &BuildGrainTemplate(scene, boardObj);
    board.pixelColors = Palette();
    board.colorBlindColors = ColorBlindPalette();
    BuildWalls(scene, essentials, board);
    BuildCeilingWarning(scene, essentials, board);
    return board;
}

void BuildBomb(Scene& scene, SceneObject& essentials, PixelBoard& board) {
    const auto& icons = pictures::GameIcons();
    SpriteView& bomb = Sprite(scene, &essentials, "InGameFallingBomb", {2.1f, 5.3f}, {0.45f, 0.45f}, kWhite, 30, icons.bombSprite);
    // "Start": a swell as the bomb sets off from the top of the board.
    bomb.Object().AddComponent<Animation>().AddTrigger("Start", Clip("Start", 0.4f, ClipTime::Game, [](SceneObject& o, float t) {
        const float s = 1.0f + 0.25f * std::sin(t * 3.14159265f);
        o.SetLocalScale({s, s});
    }));
    bomb.Object().SetActive(false);
    board.InGameFallingBomb = &bomb.Object();

    SpriteView& blast = Sprite(scene, &essentials, "BombExplosionAnim", {2.1f, 2.0f}, {1.2f, 1.2f}, kWhite, 31, icons.explosion);
    // "Start": a burst that grows quickly to the blast's reach, holds, and fades.
    blast.Object().AddComponent<Animation>().AddTrigger("Start", Clip("Start", 0.5f, ClipTime::Game, [](SceneObject& o, float t) {
        const float s = 0.3f + 1.1f * (1.0f - (1.0f - t) * (1.0f - t));
        o.SetLocalScale({s, s});
        o.SetAlpha(t < 0.6f ? 1.0f : (1.0f - t) / 0.4f);
    }));
    blast.Object().SetActive(false);
    board.BombExplosionAnim = &blast.Object();
}

void BuildBoardBackdrop(Scene& scene, SceneObject& essentials) {
    Plate(scene, &essentials, "BoardBackdrop", {2.1f, 2.55f}, {4.3f, 5.2f}, 0.08f, kWell, 0);
    for (int i = 0; i < 3; ++i)
        // Less tall than wide, so that the toolbar under them keeps a finger's height.
        Plate(scene, &essentials, "HolderTray" + std::to_string(i), layout::kHolderCentres[i], {1.3f, 1.04f}, 0.2f, kTray, 0);
}

}  // namespace builders
