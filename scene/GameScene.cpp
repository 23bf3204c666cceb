#include "scene/GameScene.h"

#include <string>

#include "Scripts/AdsManager.h"
#include "Scripts/AnalyticsManager.h"
#include "Scripts/IARManager.h"
#include "Scripts/PushNotification.h"
#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlaybackScreen.h"
#include "Scripts/PlayerInputManager.h"
#include "Scripts/Sounds.h"
#include "engine/AudioSource.h"
#include "scene/Assets.h"
#include "scene/Builders.h"
#include "scene/SceneCheck.h"
#include "scene/SceneKit.h"

using namespace scenekit;
using namespace builders;

namespace {

AudioClipRef Sound(Scene& scene, const std::string& file) { return scene.Audio().LoadClip(AssetPath("sounds/" + file)); }

// The sound cues, and one shared source for the long ones.
SceneObject& BuildSounds(Scene& scene) {
    SceneObject& o = scene.CreateObject("soundsObject");
    o.AddComponent<AudioSource>().volume = 0.7f;
    auto& s = o.AddComponent<Sounds>();
    s.sandThud = Sound(scene, "sand_thud.ogg");
    s.swoosh = Sound(scene, "swoosh.ogg");
    s.gameOverSound = Sound(scene, "game_over.ogg");
    s.metallicTingSound = Sound(scene, "metallic_ting.ogg");
    s.popSound = Sound(scene, "pop.ogg");
    s.startIntroSound = Sound(scene, "start_intro.ogg");
    s.reviveSound = Sound(scene, "revive.ogg");
    s.unlockedSound = Sound(scene, "unlocked.ogg");
    s.BombExplosionFX = Sound(scene, "bomb_explosion.ogg");
    s.ButtonClickFX = Sound(scene, "button_click.ogg");
    s.SpendGemsSound = Sound(scene, "spend_gems.ogg");
    s.AdBreakSound = Sound(scene, "ad_break.ogg");
    // Index for index with the praise words of the score popup.
    static const char* const kPraise[10] = {"00_wow",     "01_great",  "02_excellent", "03_amazing",   "04_good",
                                            "05_awesome", "06_superb", "07_fantastic", "08_wonderful", "09_well_done"};
    for (const char* word : kPraise) s.PraiseVoices.push_back(Sound(scene, std::string("praise_") + word + ".ogg"));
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
    SceneObject& soundsObj = BuildSounds(scene);

    // The world: the board, its walls and the holders, in the order they draw at equal depth.
    SceneObject& essentials = scene.CreateObject("GameplayEssentials");
    PixelBoard& board = BuildBoard(scene, essentials);
    BuildHolders(scene, essentials, board);
    BuildBomb(scene, essentials, board);
    BuildBoardBackdrop(scene, essentials);
    board.soundsObject = &soundsObj;
    board.mainCamera = &cameraObj;

    SceneObject& inputObj = scene.CreateObject("PlayerInputManager");
    inputObj.AddComponent<PlayerInputManager>();
    board.PlayerInputManager = &inputObj;
    SceneObject& adsObj = scene.CreateObject("AdsManager");
    auto& ads = adsObj.AddComponent<AdsManager>();
    ads.PixelBoard = &board.Object();
    board.AdsManager = &adsObj;
    // Analytics starts before the review prompt: on a fresh install it sees the start counter absent.
    scene.CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
    scene.CreateObject("PushNotification").AddComponent<PushNotification>();
    auto& iar = scene.CreateObject("IARManager").AddComponent<IARManager>();

    // The interface canvas and the screen controller on it. Its children keep the order the state
    // dump has always listed them in: the playing screen, the game's screens, the gem purse, then
    // the menus.
    SceneObject& canvasObj = scene.CreateObject("InGameCanvas");
    canvasObj.AddComponent<UiCanvas>();
    auto& canvas = canvasObj.AddComponent<Canvas>();
    board.InGameCanvas = &canvasObj;
    canvas.soundsObject = &soundsObj;
    canvas.PixelBoard = &board.Object();
    canvas.AdsManager = &adsObj;
    canvas.IARManager = &iar.Object();
    canvas.GameplayEssentials = &essentials;

    BuildHud(scene, canvasObj, board, canvas, ads);
    SceneObject& gameOverWatch = BuildGameOverScreen(scene, canvasObj, board, canvas);
    BuildReviveScreen(scene, canvasObj, board, canvas);
    BuildColorUnlockScreen(scene, canvasObj, board, canvas);
    BuildScoreReachedScreen(scene, canvasObj, board, canvas);
    BuildAdBreakScreen(scene, canvasObj, board);
    BuildBombThrowScreen(scene, canvasObj, board, canvas);
    BuildGemPurse(scene, canvasObj, canvas, ads);
    SceneObject& menuWatch = BuildMainMenu(scene, canvasObj, canvas);
    BuildTutorialScreen(scene, canvasObj, canvas);
    BuildSettingsScreen(scene, canvasObj, canvas);
    BuildStatsScreen(scene, canvasObj, canvas);
    BuildReviewScreen(scene, canvasObj, iar);
    PlaybackScreen& playback = BuildPlaybackScreen(scene, canvasObj, canvas);
    for (SceneObject* watch : {&menuWatch, &gameOverWatch}) BindButton(*watch, "WatchBestGame", [&playback] { playback.WatchBestGame(); });
    iar.MainMenuCanvas = canvas.MainMenuCanvas;

    // A reference the builders left unset would otherwise show only as a feature that quietly
    // does nothing.
    for (const std::string& missing : UnsetSceneReferences(scene)) scene.Log().Error("Scene reference not set: " + missing);

    // The scene opens on the main menu: play's objects come alive when Play shows them.
    essentials.SetActive(false);
}
