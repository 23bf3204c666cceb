#include "scene/GameScene.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AdsManager.h"
#include "Scripts/AnalyticsManager.h"
#include "Scripts/IARManager.h"
#include "Scripts/PushNotification.h"
#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/Destoyable.h"
#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayerInputManager.h"
#include "Scripts/Sounds.h"
#include "Scripts/WallAnim.h"
#include "platform/Audio.h"
#include "platform/Button.h"
#include "scene/HolderPictures.h"
#include "scene/Looks.h"
#include "scene/SceneKit.h"

using namespace scenekit;

namespace {

// Hides the animated object when its clip ends (a hint that has faded out).
class HideOnExit : public AnimationStateBehaviour {
public:
    void OnStateExit(Animation& animation, const std::string&, int) override { animation.Object().SetActive(false); }
};

const Color kInk = Color::Hex(0x2B2D42);
const Color kPaper = Color::Hex(0xFFF8EE);
const Color kPanel = Color::Hex(0x3A3F5C);

// The grain template: a sprite, a vanishing clip that ends by destroying the grain, a game-over clip.
SceneObject& BuildGrainTemplate(Scene& scene, SceneObject& board) {
    SceneObject& grain = scene.CreateObject("pixel", &board);
    grain.SetActive(false);  // a template: clones are made active
    auto& view = grain.AddComponent<SpriteView>();
    view.size = {0.05f, 0.05f};
    view.drawOrder = 10;
    auto& anim = grain.AddComponent<Animation>();
    anim.SetEnabled(false);
    auto vanish = std::make_shared<AnimationClip>(*Clip("Destroy", 0.25f, false, [](SceneObject& o, float t) {
        const float s = 1.0f - t;
        o.SetLocalScale({s, s});
        o.SetAlpha(1.0f - t);
    }));
    vanish->stateBehaviours.push_back(std::make_shared<Destoyable>());
    anim.AddTrigger("Destroy", vanish);
    anim.AddTrigger("GameOver", Clip("GameOver", 0.6f, true, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.5f ? 1.0f - t : t);  // a dip: the top rows blink once
    }));
    grain.AddComponent<Pixel>();
    return grain;
}

// Makes `o` a button: a tap on it (or a scripted press) calls `onPress`, bound by handler name.
void BindButton(SceneObject& o, std::string handler, std::function<void()> onPress) {
    auto& button = o.AddComponent<Button>();
    button.handler = std::move(handler);
    button.onPress = std::move(onPress);
}

SceneObject& ScreenPanel(Scene& scene, SceneObject* parent, const std::string& name, Color tint) {
    SceneObject& o = UiBox(scene, parent, name, {0, 0}, {900, 900}, tint, 40.0f);
    auto& anim = o.AddComponent<Animation>();
    anim.AddTrigger("SlideIn", Clip("SlideIn", 0.3f, true));
    anim.AddTrigger("SlideOut", Clip("SlideOut", 0.3f, true));
    o.SetActive(false);
    return o;
}

}  // namespace

void BuildGameScene(Scene& scene) {
    // The camera comes first so that everything after it can convert points.
    SceneObject& cameraObj = scene.CreateObject("mainCamera");
    cameraObj.SetLocalPosition(layout::kCameraPosition);
    auto& camera = cameraObj.AddComponent<Camera>();
    camera.orthographicSize = layout::kCameraHalfHeight;
    camera.background = kPaper;
    scene.SetMainCamera(&camera);
    cameraObj.AddComponent<CameraShake>();

    // Sounds starts before the others so that the switch keys exist when they are read.
    SceneObject& soundsObj = scene.CreateObject("soundsObject");
    soundsObj.AddComponent<AudioSource>();
    soundsObj.AddComponent<Sounds>();

    // The world: the board, its walls and the holders.
    SceneObject& essentials = scene.CreateObject("GameplayEssentials");
    SceneObject& boardObj = scene.CreateObject("PixelBoard", &essentials);
    auto& board = boardObj.AddComponent<PixelBoard>();
    board.pixel = &BuildGrainTemplate(scene, boardObj);
    board.pixelColors = Palette();
    board.soundsObject = &soundsObj;
    board.mainCamera = &cameraObj;

    SceneObject& wallObj = scene.CreateObject("WallAnim", &essentials);
    auto& walls = wallObj.AddComponent<WallAnim>();
    walls.LeftWall = &Sprite(scene, &wallObj, "LeftWall", {-0.08f, 2.55f}, {0.1f, 5.3f}, kInk, 5).Object();
    walls.RightWall = &Sprite(scene, &wallObj, "RightWall", {4.28f, 2.55f}, {0.1f, 5.3f}, kInk, 5).Object();
    wallObj.AddComponent<Animation>().AddTrigger("MatchEffect", Clip("MatchEffect", 0.5f));
    board.WallAnim = &wallObj;

    SpriteView& ceiling = Sprite(scene, &essentials, "GameOverCeilingAnim", {2.1f, 4.76f}, {4.25f, 0.8f}, Color::Hex(0xE8505B, 0.25f), 4);
    // The ceiling warning stays in the scene, unseen until game over makes it blink.
    auto& ceilingAnim = ceiling.Object().AddComponent<Animation>();
    ceilingAnim.AddTrigger("Start", Clip("Start", 1.0f, true));
    ceilingAnim.AddTrigger("GameOver", Clip("GameOver", 0.8f, true, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t);
    }));
    ceilingAnim.AddTrigger("Stop", Clip("Stop", 0.01f, true, [](SceneObject& o, float) { o.SetAlpha(0.0f); }));
    ceiling.Object().SetAlpha(0.0f);
    board.GameOverCeilingAnim = &ceiling.Object();

    // The holders start empty, so the first fixed step fills them; at rest they draw at order 5,
    // below the grains, and a dragged one climbs above everything step by step.
    board.shapeSprites = holderpictures::ShapePictures();
    for (int i = 0; i < 3; ++i) {
        SpriteView& holder = Sprite(scene, &essentials, "shapesHolder" + std::to_string(i),
                                    Vector3(layout::kHolderCentres[i]), {0.8f, 0.8f}, kWhite, 5);
        holder.Object().AddComponent<Animation>().AddTrigger("Pop", Clip("Pop", 0.2f, true, [](SceneObject& o, float t) {
            const float s = 1.0f + 0.15f * std::sin(t * 3.14159265f);  // a swell that ends at rest
            o.SetLocalScale({s, s});
        }));
        holder.Object().AddComponent<AudioSource>();
        holder.solidWhenEmpty = false;  // an emptied holder shows nothing, not a block that reads as a square
        board.shapesHolder[static_cast<std::size_t>(i)] = &holder;
    }
    SpriteView& projection = Sprite(scene, &essentials, "shapeProjection", {2.1f, 2.55f}, {1.0f, 5.1f}, kWhite, 1,
                                    holderpictures::ProjectionPicture());
    projection.Object().SetActive(false);
    board.shapeProjection = &projection.Object();

    SpriteView& bomb = Sprite(scene, &essentials, "InGameFallingBomb", {2.1f, 5.3f}, {0.4f, 0.4f}, kInk, 30);
    // "Start": a swell as the bomb sets off from the top of the board.
    bomb.Object().AddComponent<Animation>().AddTrigger("Start", Clip("Start", 0.4f, false, [](SceneObject& o, float t) {
        const float s = 1.0f + 0.25f * std::sin(t * 3.14159265f);
        o.SetLocalScale({s, s});
    }));
    bomb.Object().SetActive(false);
    board.InGameFallingBomb = &bomb.Object();
    SpriteView& blast = Sprite(scene, &essentials, "BombExplosionAnim", {2.1f, 2.0f}, {1.2f, 1.2f}, Color::Hex(0xF28C28), 31);
    // "Start": a flash that grows to the blast's reach (1.2 world units around its centre) and fades.
    blast.Object().AddComponent<Animation>().AddTrigger("Start", Clip("Start", 1.2f, false, [](SceneObject& o, float t) {
        const float s = 0.2f + 1.8f * std::min(1.0f, 3.0f * t);
        o.SetLocalScale({s, s});
        o.SetAlpha(1.0f - t);
    }));
    blast.Object().SetActive(false);
    board.BombExplosionAnim = &blast.Object();

    SceneObject& inputObj = scene.CreateObject("PlayerInputManager");
    inputObj.AddComponent<PlayerInputManager>();
    board.PlayerInputManager = &inputObj;
    SceneObject& adsObj = scene.CreateObject("AdsManager");
    auto& ads = adsObj.AddComponent<AdsManager>();
    ads.PixelBoard = &boardObj;
    board.AdsManager = &adsObj;
    // Analytics starts before the review prompt: on a fresh install it sees the start counter absent.
    scene.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
    scene.CreateObject("PushNotification").AddComponent<PushNotification>();
    scene.CreateObject("IARManager").AddComponent<IARManager>();

    // The interface canvas.
    SceneObject& canvasObj = scene.CreateObject("InGameCanvas");
    canvasObj.AddComponent<UiCanvas>();
    auto& canvas = canvasObj.AddComponent<Canvas>();
    board.InGameCanvas = &canvasObj;
    canvas.soundsObject = &soundsObj;
    canvas.PixelBoard = &boardObj;
    canvas.AdsManager = &adsObj;
    canvas.GameplayEssentials = &essentials;

    SceneObject& scoreGroup = scene.CreateObject("GameScore", &canvasObj);
    scoreGroup.SetLocalPosition(Vector2{-250, 840});
    board.scoreString = &UiText(scene, &scoreGroup, "scoreString", {0, 0}, "0", 72, kInk, true);
    canvas.GameScore = &scoreGroup;
    SceneObject& highGroup = scene.CreateObject("GameHighscoreHolder", &canvasObj);
    highGroup.SetLocalPosition(Vector2{250, 840});
    board.highscoreString = &UiText(scene, &highGroup, "highscoreString", {0, 0}, "0", 44, kInk);
    canvas.GameHighscoreHolder = &highGroup;
    canvas.GameHighscoreTxt = board.highscoreString;

    auto bar = [&](const std::string& name, Vector2 pos, bool active) -> SceneObject& {
        SceneObject& o = UiBox(scene, &canvasObj, name, pos, {700, 28}, Color::Hex(0xDDD5C8), 14);
        auto& mb = o.AddComponent<MilestoneProgressBar>();
        mb.PixelBoard = &boardObj;
        SceneObject& fill = UiBox(scene, &o, "ProgressBar", {0, 0}, {700, 28}, Color::Hex(0x43B96E), 14);
        mb.ProgressFillImage = fill.GetComponent<UiImage>();
        mb.ProgressFillImage->fillAmount = 0.0f;
        mb.PrevMilestoneText = &UiText(scene, &o, "PrevMilestoneText", {-390, 0}, "0", 30, kInk);
        mb.NextMilestoneText = &UiText(scene, &o, "NextMilestoneText", {390, 0}, "25k", 30, kInk);
        o.SetActive(active);
        return o;
    };
    board.Normal_MilestoneProgressBar = &bar("Normal_MilestoneProgressBar", {0, 760}, true);
    board.IPAD_MilestoneProgressBar = &bar("IPAD_MilestoneProgressBar", {0, 700}, false);
    canvas.MilestoneBar = board.Normal_MilestoneProgressBar;

    board.HelpBtn = &UiBox(scene, &canvasObj, "HelpBtn", {-440, -840}, {110, 110}, kPanel, 55);
    board.SettingsBtn = &UiBox(scene, &canvasObj, "SettingsBtn", {440, -840}, {110, 110}, kPanel, 55);
    board.BuyBombBtn = &UiBox(scene, &canvasObj, "BuyBombBtn", {-200, -840}, {200, 110}, kPanel, 30);
    board.GemAwardBtnHolder = &UiBox(scene, &canvasObj, "GemAwardBtnHolder", {200, -840}, {200, 110}, kClear, 30);
    // The button inside the group shows only while a rewarded ad is held.
    SceneObject& gemAward = UiBox(scene, board.GemAwardBtnHolder, "GemAwardButton", {0, 0}, {200, 110}, kPanel, 30);
    BindButton(gemAward, "GemRewardButton", [&ads] { ads.ShowRewardedGem(); });
    gemAward.SetActive(false);
    ads.GemAwardButton = &gemAward;
    canvas.HelpBtn = board.HelpBtn;
    canvas.SettingsBtn = board.SettingsBtn;
    canvas.BuyBombButton = board.BuyBombBtn;
    canvas.GemAwardBtnHolder = board.GemAwardBtnHolder;

    SceneObject& tutorial = scene.CreateObject("PlayingTutorial", &canvasObj);
    tutorial.SetLocalPosition(Vector2{0, 220});  // over the empty board, clear of the holders
    UiText(scene, &tutorial, "TutorialHint", {0, 0}, "Drag a shape onto the board", 44, kInk, true);
    auto& tutorialAnim = tutorial.AddComponent<Animation>();
    // The hint pulses gently until the first clear, then fades out and goes away.
    auto pulse = std::make_shared<AnimationClip>(*Clip("DoubleArrow", 1.2f, true, [](SceneObject& o, float t) {
        o.SetAlpha(0.75f + 0.25f * std::cos(t * 6.2831853f));
    }));
    pulse->loop = true;
    tutorialAnim.AddTrigger("DoubleArrow", pulse);
    auto finish = std::make_shared<AnimationClip>(*Clip("Finish", 0.4f, true, [](SceneObject& o, float t) { o.SetAlpha(1.0f - t); }));
    finish->stateBehaviours.push_back(std::make_shared<HideOnExit>());
    tutorialAnim.AddTrigger("Finish", finish);
    tutorial.SetActive(false);
    board.PlayingTutorial = &tutorial;

    SceneObject& popup = scene.CreateObject("ScoreIncHolder", &canvasObj);
    popup.SetLocalPosition(Vector2{0, -420});
    canvas.scoreIncrement = &UiText(scene, &popup, "scoreIncrement", {0, 0}, "", 64, kInk, true);
    canvas.comboCountTxt = &UiText(scene, &popup, "comboCountTxt", {0, -70}, "", 44, kInk);
    canvas.ComboPraiseTxt = &UiText(scene, &popup, "ComboPraiseTxt", {0, 70}, "", 52, kInk, true);
    // Unseen between popups: "Start" fades it in and out again where the sand was cleared.
    popup.AddComponent<Animation>().AddTrigger("Start", Clip("Start", 1.0f, false, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.15f ? t / 0.15f : t > 0.7f ? (1.0f - t) / 0.3f : 1.0f);
    }));
    popup.SetAlpha(0.0f);
    canvas.ScoreIncHolder = &popup;

    board.GameOverScreen = &ScreenPanel(scene, &canvasObj, "GameOverScreen", kPanel);
    canvas.gameOverScreenScore = &UiText(scene, board.GameOverScreen, "gameOverScreenScore", {0, 80}, "0", 96, kPaper, true);
    canvas.gameOverScreenHighScore = &UiText(scene, board.GameOverScreen, "gameOverScreenHighScore", {0, -60}, "0", 48, kPaper);
    SceneObject& restart = UiBox(scene, board.GameOverScreen, "RestartBtn", {0, -300}, {560, 140}, Color::Hex(0x43B96E), 40);
    UiText(scene, &restart, "RestartLabel", {0, 0}, "Play again", 48, kPaper, true);
    BindButton(restart, "RestartButtonPressed", [&canvas] { canvas.RestartButtonPressed(); });
    board.ReviveScreen = &ScreenPanel(scene, &canvasObj, "ReviveScreen", kPanel);
    canvas.ReviveScreen = board.ReviveScreen;
    board.ReviveScreen->GetComponent<Animation>()->AddTrigger("Start", Clip("Start", 0.3f, true));
    UiText(scene, board.ReviveScreen, "ReviveTitle", {0, 200}, "Continue?", 80, kPaper, true);
    SceneObject& watchAd = UiBox(scene, board.ReviveScreen, "ReviveWatchAdButton", {0, -150}, {560, 140}, Color::Hex(0x43B96E), 40);
    UiText(scene, &watchAd, "ReviveWatchAdLabel", {0, 0}, "Watch an ad to revive", 44, kPaper, true);
    BindButton(watchAd, "ReviveWatchAdButton", [&canvas] { canvas.ReviveWatchAdButton(); });
    board.ColorUnlockScreen = &ScreenPanel(scene, &canvasObj, "ColorUnlockScreen", kPanel);
    canvas.ColorUnlockScreen = board.ColorUnlockScreen;
    board.ColorUnlockSand = UiBox(scene, board.ColorUnlockScreen, "ColorUnlockSand", {0, 100}, {300, 300}, kWhite, 30).GetComponent<UiImage>();
    board.MilestoneColorUnlockStat = &UiText(scene, board.ColorUnlockScreen, "MilestoneColorUnlockStat", {0, -200}, "", 40, kPaper);
    board.ScoreReachedScreen = &ScreenPanel(scene, &canvasObj, "ScoreReachedScreen", kPanel);
    canvas.ScoreReachedScreen = board.ScoreReachedScreen;
    board.scoreReachedScreenString = &UiText(scene, board.ScoreReachedScreen, "scoreReachedScreenString", {0, 100}, "", 96, kPaper, true);
    board.MilestoneScoreTargetStat = &UiText(scene, board.ScoreReachedScreen, "MilestoneScoreTargetStat", {0, -200}, "", 40, kPaper);
    board.AdBreakScreen = &ScreenPanel(scene, &canvasObj, "AdBreakScreen", kPanel);
    board.BombThrowScreen = &ScreenPanel(scene, &canvasObj, "BombThrowScreen", Color::Hex(0x2B2D42, 0.6f));
    canvas.BombThrowScreen = board.BombThrowScreen;

    // Last, so that it dresses every object above: pictures, captions, icons, sounds, screens.
    DressGameScene(scene);
}
