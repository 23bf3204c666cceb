// The screen controller: main menu, tutorial and help, settings entry, game-over figures, the score
// popup and the restart.
#pragma once

#include <array>
#include <string>

#include "platform/Scene.h"

class Canvas : public BehaviourOf<Canvas> {
public:
    void OnStart() override;

    // Shows the score popup once: points, combo and, every third combo step, a praise word.
    void StartScoreIncrementAnim(int score, float heightIncreaseRatio, Color color, int comboCount);
    // Shows the stored high score on the game-over screen and counts the final score up to `score`.
    void SetGameoverScreenScore(int score);
    // The revive screen's watch-ad button: closes the offer and asks for the rewarded ad.
    void ReviveWatchAdButton();
    // The settings screen's home button saves the game through this before the scene reloads.
    void PixelBoardSaveData();
    // Restart: resets the stored milestone, marks the restart and reloads the scene, whose start
    // then goes straight to play.
    void RestartButtonPressed();
    void SetMilestoneProgressBarObject(SceneObject* obj) { MilestoneBar = obj; }

    // ---- Scene references, in declaration order. ----
    SceneObject* soundsObject = nullptr;
    TextLabel* gameOverScreenScore = nullptr;
    TextLabel* gameOverScreenHighScore = nullptr;
    SceneObject* MainMenuCanvas = nullptr;
    SceneObject* GameplayEssentials = nullptr;
    SceneObject* TutorialObject = nullptr;
    SceneObject* TutorialContinueBtn = nullptr;
    SceneObject* HelpBtn = nullptr;
    SceneObject* SettingsBtn = nullptr;
    SceneObject* GameScore = nullptr;
    SceneObject* MilestoneBar = nullptr;
    SceneObject* ScoreIncHolder = nullptr;
    TextLabel* scoreIncrement = nullptr;
    TextLabel* comboCountTxt = nullptr;
    TextLabel* ComboPraiseTxt = nullptr;
    SceneObject* PixelBoard = nullptr;
    SceneObject* AdsManager = nullptr;
    SceneObject* ReviveScreen = nullptr;
    SceneObject* ColorUnlockScreen = nullptr;
    SceneObject* ScoreReachedScreen = nullptr;
    SceneObject* SettingsScreen = nullptr;
    SceneObject* GemHolder = nullptr;
    SceneObject* GameHighscoreHolder = nullptr;
    TextLabel* GameHighscoreTxt = nullptr;
    SceneObject* GemAwardBtnHolder = nullptr;
    TextLabel* MenuCurrentMilestoneTxt = nullptr;
    SceneObject* BuyBombButton = nullptr;
    SceneObject* BombThrowScreen = nullptr;

private:
    Routine GameoverScreenScoreAnim(int targetScore);

    Vector2 ScoreAnimOriginalPos{};
    float duration = 3.0f;
    std::array<std::string, 10> praiseStrings{"wow", "great", "excellent", "amazing", "good",
                                              "awesome", "superb", "fantastic", "wonderful", "well done"};
    int prevPriaseStringIndex = 0;
    int bombCost = 80;
};
