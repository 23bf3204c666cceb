// The board's life: creation, the start sequence, the fixed-step and frame-tick order, the app hooks.
#include "Scripts/PixelBoard.h"
#include "engine/Overlays.h"

#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/Pixel.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SavedGameFile.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "platform/DataFolder.h"
#include "platform/Preferences.h"
#include "platform/Vibration.h"

namespace {
void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

PixelBoard::PixelBoard() { InitializeCellStates(); }

void PixelBoard::VibratePopIfOn() {
    // A missing key counts as off, and a scene without a vibration service is passed over before
    // Vibration() is asked for.
    if (Prefs().HasKey(vibrationToggleKey) && Prefs().GetInt(vibrationToggleKey) == 1 && GetScene().GetServices().vibration)
        GetScene().Vibration().VibratePop();
}

PixelBoard::~PixelBoard() {
    if (overlaysListener && HasObject()) GetScene().Overlays().changed.Unsubscribe(overlaysListener);
}

void PixelBoard::OnCreate() {
    // The controls are blocked exactly while a screen, a dialog or an ad covers the board.
    OverlayStack& overlays = GetScene().Overlays();
    overlaysListener = overlays.changed.Subscribe([this] { BlockControlsFlag = GetScene().Overlays().Covers(); });
    BlockControlsFlag = overlays.Covers();
    StoreOriginalShapesHolderPos();
    UpdateUIBasedOnAspectRatio();
}

void PixelBoard::OnStart() {
    if (Required(scoreString, "scoreString")) Show(&scoreString->Object(), true);
    if (Required(highscoreString, "highscoreString")) Show(&highscoreString->Object(), true);
    Show(Required(MilestoneProgressBar, "MilestoneProgressBar"), true);
    Show(Required(HelpBtn, "HelpBtn"), true);
    Show(Required(SettingsBtn, "SettingsBtn"), true);
    Show(Required(BuyBombBtn, "BuyBombBtn"), true);
    Show(Required(GemAwardBtnHolder, "GemAwardBtnHolder"), true);

    Time().SetTargetFrameRate(30);
    Time().SetTimeScale(1.0f);

    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayStartIntroSound();

    InitializeCellStates();
    InitializeCellCoordinates();

    filePath = savedgame::FilePath(GetScene().Files());
    LoadData();

    if (Prefs().HasKey(prefkeys::kHighScore)) {
        if (Required(highscoreString, "highscoreString")) highscoreString->text = FormatN0(Prefs().GetInt(prefkeys::kHighScore));
    } else {
        Prefs().SetInt(prefkeys::kHighScore, 0);
    }

    UpdateScoreOnUI();

    if (!Prefs().HasKey(prefkeys::kTutorialPassed) || Prefs().GetInt(prefkeys::kTutorialPassed) == 0) {
        Show(Required(HelpBtn, "HelpBtn"), false);
        Show(Required(SettingsBtn, "SettingsBtn"), false);
        Show(Required(BuyBombBtn, "BuyBombBtn"), false);
        Show(Required(GemAwardBtnHolder, "GemAwardBtnHolder"), false);
        Show(Required(PlayingTutorial, "PlayingTutorial"), true);
        Trigger(Required(PlayingTutorial, "PlayingTutorial"), "DoubleArrow");
        Prefs().SetInt(prefkeys::kTutorialPassed, 0);
    }

    if (auto* bar = ComponentOn<::MilestoneProgressBar>(Required(MilestoneProgressBar, "MilestoneProgressBar"))) bar->SetMilestones(prevScoreTarget, nextScoreTarget);

    GetScene().Vibration().Init();

    ShapeHoldersInit();
}

void PixelBoard::OnFixedStep() {
    SpawnRandomShapeOnInput();
    DestroySpareGrains();
    DrawShapeProjection();
    FollowDragOnDisplay();
    RefillShapeholders();
    StartBombFall();
    ThrowBoughtBomb();
}

void PixelBoard::OnFrameTick() {
    GameOverCheck();
    ColorUnlockCheck();
    ScoreReachedCheck();
    CheckAdbreak();
    // After the checks: a time scale of 0 set by one of them lasts only while a milestone screen is up.
    if (!milestoneScreenOn && Time().TimeScale() < 1.0f) Time().SetTimeScale(1.0f);
}

void PixelBoard::OnPause(bool paused) {
    // The app comes back to this game: a bomb bought and waiting for its throw stays bought, its
    // throw screen up (a kill meanwhile pays it back at the next start, as Gems does).
    if (paused && !gameOverFlag && !filePath.empty()) WriteSaveFile();
}

void PixelBoard::OnQuit() {
    if (!gameOverFlag) SaveData();
}

void PixelBoard::InitializeCellStates() {
    grid.EmptyAll();
}

void PixelBoard::InitializeCellCoordinates() {
    // Running sums in single precision, not products: column 84 lands on 4.1999979, row 102 on 5.1000013.
    float y = 0.0f;
    for (int r = 0; r < numRows; ++r) {
        float x = 0.0f;
        for (int col = 0; col < numCols; ++col) {
            cellCoordinates[r][col] = Vector2{x, y};
            x += 0.05f;
        }
        y += 0.05f;
    }
}

void PixelBoard::SetBombBoughtFlag(bool) { bombBought = true; }
