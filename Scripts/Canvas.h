// The screen controller: main menu, tutorial and help, settings entry, game-over figures, the score
// popup and the restart.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "Scripts/GameRules.h"
#include "engine/SceneObject.h"

class AdsManager;
class Gems;
class IARManager;
class PixelBoard;
class Sounds;
class StatsScreen;

class Canvas : public BehaviourOf<Canvas> {
public:
    std::vector<SceneReference> SceneReferences() const override;
    // The main menu's start: a restart goes straight to play; the menu shows the high score and the
    // last milestone; the ad cooldown starts from now.
    void OnStart() override;

    // A restart reloads the scene with "RestartFlag" set to 1: this finds it, puts it back to 0 and
    // starts play at once. The first start ever creates the flag.
    void RestartGameFlagCheck();
    // The stored high score on the menu ("12,345"); a fresh install stores 0 and leaves the label.
    void SetHighscoreString();
    // The menu's last milestone in short form: "0", "25K", "1.05M", "125M".
    void SetMenuCurrentMilestone();
    // The menu label for a milestone, as SetMenuCurrentMilestone shows it.
    static std::string MenuMilestoneText(int milestone);

    // Play: leaves the menu for the board, or, until the tutorial has been closed once, for the
    // tutorial screen, whose continue button shows after 6 seconds of real time.
    void PlayButtonPressed();
    // Closes the tutorial (or the help screen) and shows everything of play that help hid.
    void TutorialContinueButton();
    // Help during play: the tutorial screen with its continue button at once; the board is held.
    void HelpButton();
    void EnableSettingScreen();
    void CloseSettingsScreen();
    // The main menu's Stats button: the Stats card over the menu.
    void OpenStatsScreen();
    // The continue buttons of the colour-unlock and milestone screens: play resumes, the bar moves
    // on to the next milestone and 10 gems are paid; an interstitial may follow.
    void ColorUnlockScreenContinueButton();
    void ScoreReachedScreenContinueButton();
    // The game-over screen's home button: the scene reloads to the main menu.
    void GameOverHomeButton();
    // The buy-bomb button: with enough gems, no bomb under way and the game not over, pays
    // `bombCost` and opens the throw screen; the board throws the bomb at the next release over it.
    void BuyBomb();
    // The "+50" button: the click, then the ad manager's gem-reward ad, which pays 50 gems when
    // watched to the end (or logs that none is ready).
    void GemRewardButton();
    // Gives back the cost of a bomb that was bought and never thrown (the board's save calls it,
    // since a waiting bomb is not part of the saved game).
    void RefundBoughtBomb();

    // Shows the score popup once: points, combo and, every third combo step, a praise word.
    void StartScoreIncrementAnim(int score, float heightIncreaseRatio, Color color, int comboCount);
    // Shows the stored high score on the game-over screen and counts the final score up to `score`.
    void SetGameoverScreenScore(int score);
    // The revive screen's watch-ad button: closes the offer and asks for the rewarded ad.
    void ReviveWatchAdButton();
    // The revive offer's "No thanks": the game-over screen at once, as when the offer runs out.
    void ReviveNoThanksButton();
    // The settings screen's home button saves the game through this before the scene reloads.
    void PixelBoardSaveData();
    // Restart: gives back a bought bomb that was never thrown, resets the stored milestone, marks
    // the restart and reloads the scene, whose start then goes straight to play.
    void RestartButtonPressed();
    void SetMilestoneProgressBarObject(SceneObject* obj) { MilestoneBar = obj; }

    // ---- Scene references, in declaration order. ----
    ObjectRef<Sounds> soundsObject;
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
    ObjectRef<::PixelBoard> PixelBoard;
    ObjectRef<::AdsManager> AdsManager;
    ObjectRef<::IARManager> IARManager;  // the review prompt, which sits on the main menu
    SceneObject* ReviveScreen = nullptr;
    SceneObject* ColorUnlockScreen = nullptr;
    SceneObject* ScoreReachedScreen = nullptr;
    SceneObject* SettingsScreen = nullptr;
    ObjectRef<::StatsScreen> StatsScreen;  // the card carrying the StatsScreen behaviour
    ObjectRef<Gems> GemHolder;
    SceneObject* GameHighscoreHolder = nullptr;
    TextLabel* GameHighscoreTxt = nullptr;
    SceneObject* GemAwardBtnHolder = nullptr;
    TextLabel* MenuCurrentMilestoneTxt = nullptr;
    SceneObject* BuyBombButton = nullptr;
    SceneObject* BombThrowScreen = nullptr;

private:
    Routine GameoverScreenScoreAnim(int targetScore);
    Routine EnableContinueButtonAfter6Seconds();
    void PlayClick();
    void ContinueFromMilestoneScreen(SceneObject* screen);
    bool MilestoneCardOpen();
    // Opens or closes `screen` as one of the overlays that cover the board (engine/Overlays.h).
    void Cover(SceneObject* screen, bool open);
    // Shows or hides each of `objects`, naming any the scene left unset.
    void ShowAll(std::initializer_list<std::pair<SceneObject*, const char*>> objects, bool shown);

    Vector2 ScoreAnimOriginalPos{};
    float duration = 3.0f;
    std::array<std::string, 10> praiseStrings{"wow", "great", "excellent", "amazing", "good",
                                              "awesome", "superb", "fantastic", "wonderful", "well done"};
    int prevPriaseStringIndex = 0;
    int bombCost = rules::kBombCost;
};
