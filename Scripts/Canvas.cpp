#include "Scripts/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AdsManager.h"
#include "Scripts/GameRules.h"
#include "Scripts/Gems.h"
#include "Scripts/IARManager.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "Scripts/StatsScreen.h"
#include "platform/Analytics.h"
#include "engine/Overlays.h"
#include "engine/AudioSource.h"
#include "platform/Preferences.h"
#include "platform/Random.h"

namespace {
// Every field of the canvas is a reference the scene must set (SceneReferences lists them all); the
// callers pass each through Required, which names a missing one in the log, and these then skip it.
template <class T>
T* ComponentOn(SceneObject* o) {
    // Null stands for a missing object as well as a missing component, so a caller can pass the
    // result of Required straight in and check once.
    return o ? o->GetComponent<T>() : nullptr;
}
void SetText(TextLabel* label, std::string text) {
    if (label) label->text = std::move(text);
}
void Show(SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

void Canvas::OnStart() {
    // Every screen of the new scene is drawn as the player's switch says; the settings screen
    // changes it on the spot.
    GetScene().SetColorBlindLook(Prefs().GetInt(prefkeys::kColorBlindToggle) == 1);
    RestartGameFlagCheck();
    if (Required(ScoreIncHolder, "ScoreIncHolder")) ScoreAnimOriginalPos = ScoreIncHolder->LocalPosition().xy();
    SetHighscoreString();
    SetMenuCurrentMilestone();
    // Every scene start restarts the ad cooldown: a restart is not a moment for an ad.
    if (auto* ads = Required(AdsManager, "AdsManager")) ads->UpdateLastAdTime();
}

void Canvas::RestartGameFlagCheck() {
    if (Prefs().HasKey(prefkeys::kRestartFlag) && Prefs().GetInt(prefkeys::kRestartFlag) == 1) {
        Prefs().SetInt(prefkeys::kRestartFlag, 0);
        PlayButtonPressed();
        Log().Info("Restart");
    }
    if (!Prefs().HasKey(prefkeys::kRestartFlag)) {
        Prefs().SetInt(prefkeys::kRestartFlag, 0);
        Log().Info("Flag Initialized");
    }
}

void Canvas::SetHighscoreString() {
    if (!Prefs().HasKey(prefkeys::kHighScore)) {
        Prefs().SetInt(prefkeys::kHighScore, 0);
        return;
    }
    SetText(Required(GameHighscoreTxt, "GameHighscoreTxt"), FormatN0(Prefs().GetInt(prefkeys::kHighScore)));
}

std::string Canvas::MenuMilestoneText(int milestone) {
    const double v = milestone;
    // The tests run from the largest range down, so each can leave out its upper bound. 1250000
    // fails the first and takes the second, giving 1.25 and an M; 15500 takes the third, giving
    // 15.5 and a K; 999 is shown as it is. Dividing a double keeps the fraction that integer
    // division would drop.
    if (milestone > 99999999) return FormatUpToDecimals(v / 1000000.0, 1) + "M";
    if (milestone >= 1000000) return FormatUpToDecimals(v / 1000000.0, 2) + "M";
    if (milestone >= 1000) return FormatUpToDecimals(v / 1000.0, 1) + "K";
    return FormatN0(milestone);
}

void Canvas::SetMenuCurrentMilestone() {
    if (!Prefs().HasKey(prefkeys::kCurrentMilestone)) Prefs().SetInt(prefkeys::kCurrentMilestone, 0);
    const int v = Prefs().GetInt(prefkeys::kCurrentMilestone);
    Log().Info(FormatPlain(v));
    SetText(Required(MenuCurrentMilestoneTxt, "MenuCurrentMilestoneTxt"), MenuMilestoneText(v));
}

void Canvas::PlayButtonPressed() {
    Show(Required(MainMenuCanvas, "MainMenuCanvas"), false);
    // The review prompt belongs to the menu: it does not stay over the game.
    if (auto* review = Required(IARManager, "IARManager")) review->DismissWithTheMenu();
    if (Prefs().HasKey(prefkeys::kTutorialSeen)) {
        Show(Required(GameplayEssentials, "GameplayEssentials"), true);
    } else {
        StartRoutine(EnableContinueButtonAfter6Seconds());
        Show(Required(TutorialObject, "TutorialObject"), true);
        Cover(TutorialObject, true);
    }
    GetScene().Analytics().LogEvent("Start");
}

Routine Canvas::EnableContinueButtonAfter6Seconds() {
    // Real time: the tutorial is read while the game may be stopped.
    co_await WaitForRealSeconds{6.0f};
    Show(Required(TutorialContinueBtn, "TutorialContinueBtn"), true);
}

void Canvas::TutorialContinueButton() {
    PlayClick();
    if (Required(GameplayEssentials, "GameplayEssentials") && !GameplayEssentials->ActiveInHierarchy())
        Show(GameplayEssentials, true);
    Prefs().SetInt(prefkeys::kTutorialSeen, 1);
    Show(Required(TutorialObject, "TutorialObject"), false);
    Show(Required(TutorialContinueBtn, "TutorialContinueBtn"), false);
    ShowAll({{GemHolder.Object(), "GemHolder"},
             {GameHighscoreHolder, "GameHighscoreHolder"},
             {GameScore, "GameScore"},
             {MilestoneBar, "MilestoneBar"},
             {HelpBtn, "HelpBtn"},
             {GameplayEssentials, "GameplayEssentials"}},
            true);
    Cover(TutorialObject, false);
    ShowAll({{BuyBombButton, "BuyBombButton"}, {GemAwardBtnHolder, "GemAwardBtnHolder"}, {SettingsBtn, "SettingsBtn"}}, true);
}

void Canvas::HelpButton() {
    PlayClick();
    ShowAll({{GameScore, "GameScore"},
             {MilestoneBar, "MilestoneBar"},
             {HelpBtn, "HelpBtn"},
             {GemHolder.Object(), "GemHolder"},
             {GameHighscoreHolder, "GameHighscoreHolder"}},
            false);
    Show(Required(TutorialObject, "TutorialObject"), true);
    Show(Required(TutorialContinueBtn, "TutorialContinueBtn"), true);
    Cover(TutorialObject, true);
    ShowAll({{BuyBombButton, "BuyBombButton"}, {GemAwardBtnHolder, "GemAwardBtnHolder"}, {SettingsBtn, "SettingsBtn"}}, false);
}

void Canvas::EnableSettingScreen() {
    PlayClick();
    Show(Required(SettingsScreen, "SettingsScreen"), true);
    Show(Required(SettingsBtn, "SettingsBtn"), false);
    Cover(SettingsScreen, true);
}

void Canvas::CloseSettingsScreen() {
    PlayClick();
    Show(Required(SettingsScreen, "SettingsScreen"), false);
    Show(Required(SettingsBtn, "SettingsBtn"), true);
    Cover(SettingsScreen, false);
}

void Canvas::OpenStatsScreen() {
    if (auto* stats = Required(StatsScreen, "StatsScreen")) stats->OpenStats();
}

void Canvas::ColorUnlockScreenContinueButton() { ContinueFromMilestoneScreen(Required(ColorUnlockScreen, "ColorUnlockScreen")); }

void Canvas::ScoreReachedScreenContinueButton() { ContinueFromMilestoneScreen(Required(ScoreReachedScreen, "ScoreReachedScreen")); }

void Canvas::ContinueFromMilestoneScreen(SceneObject* screen) {
    auto* slide = ComponentOn<Animation>(screen);
    // A second tap while the screen slides away would pay its gems twice and ask for a second ad.
    if (slide && slide->CurrentState() == "SlideOut") return;
    PlayClick();
    Cover(screen, false);
    // One clear can pass a milestone and a colour at once, and both cards open. The game stays
    // stopped under the one still up: only the last Continue lets play, and any ad, go on.
    const bool lastCard = !MilestoneCardOpen();
    if (lastCard) Time().SetTimeScale(1.0f);
    if (slide) slide->SetTrigger("SlideOut");
    if (auto* ads = Required(AdsManager, "AdsManager"); ads && lastCard) ads->ShowInterstitial(false);
    auto* board = Required(PixelBoard, "PixelBoard");
    if (board) board->UpdateProgressBarMilestones();
    if (auto* gems = Required(GemHolder, "GemHolder")) gems->IncrementGems(rules::kMilestoneGems);
    if (board && lastCard) board->milestoneScreenOn = false;
}

bool Canvas::MilestoneCardOpen() {
    const OverlayStack& overlays = GetScene().Overlays();
    return (ColorUnlockScreen && overlays.IsOpen(*ColorUnlockScreen)) || (ScoreReachedScreen && overlays.IsOpen(*ScoreReachedScreen));
}

void Canvas::BuyBomb() {
    PlayClick();
    auto* gems = Required(GemHolder, "GemHolder");
    const int count = gems ? gems->GetGemsCount() : 0;
    Log().Info("Buy Bomb button pressed");
    Log().Info("Gems count : " + FormatPlain(count));
    auto* board = Required(PixelBoard, "PixelBoard");
    if (!board || !gems) return;
    if (board->isBombActive || board->isBombFalling) return;
    // The game that would throw it is over: the cost went back when its game-over screen opened,
    // and nothing after that would give it back again.
    if (board->IsGameOver()) return;
    // One bought bomb waits for its throw at a time: a second purchase would pay twice for it.
    if (board->IsBombBought()) return;
    if (count < bombCost) {
        gems->ShowNotEnough();  // says why nothing happened
        return;
    }

    Show(Required(BombThrowScreen, "BombThrowScreen"), true);
    SceneObject* objects = BombThrowScreen ? BombThrowScreen->FindChild("Throw Screen Objects") : nullptr;
    Trigger(objects, "Start");
    Show(Required(HelpBtn, "HelpBtn"), false);
    Cover(BombThrowScreen, true);
    Log().Info("Bomb Bought");
    board->SetBombBoughtFlag(true);
    gems->IncrementGems(-bombCost);
    // Kept until the bomb is thrown or paid back, so that a kill meanwhile loses no gems.
    Prefs().SetInt(prefkeys::kWaitingBombCost, bombCost);
    GetScene().Analytics().LogEvent("BombBought", {{"score", FormatPlain(board->GetCurrentScore())}});
}

void Canvas::GemRewardButton() {
    PlayClick();
    if (auto* ads = Required(AdsManager, "AdsManager")) ads->ShowRewardedGem();
}

void Canvas::RefundBoughtBomb() {
    auto* gems = Required(GemHolder, "GemHolder");
    if (!gems) return;
    Prefs().DeleteKey(prefkeys::kWaitingBombCost);
    gems->IncrementGems(bombCost);
    Log().Info("Bomb refunded: " + FormatPlain(bombCost));
}

void Canvas::GameOverHomeButton() {
    PlayClick();
    // No "RestartFlag": the reloaded scene stays on its main menu. The saved game went at game over.
    GetScene().Reload();
}

void Canvas::PlayClick() {
    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayButtonClickSound();
}

void Canvas::Cover(SceneObject* screen, bool open) {
    if (screen) GetScene().Overlays().Set(*screen, open);
}

void Canvas::StartScoreIncrementAnim(int score, float heightIncreaseRatio, Color color, int comboCount) {
    if (!Required(ScoreIncHolder, "ScoreIncHolder")) return;
    auto* anim = ScoreIncHolder->GetComponent<Animation>();
    // Firing "Start" below restarts the clip from its beginning, which stops the one playing.
    if (anim) anim->ResetTrigger("Start");
    ScoreIncHolder->SetLocalPosition(ScoreAnimOriginalPos);

    if (comboCount > 1) {
        if (comboCount >= 3 && comboCount % 3 == 0) {
            const int count = static_cast<int>(praiseStrings.size());
            int index = GetScene().Random().Range(0, count);
            while (index == prevPriaseStringIndex) index = GetScene().Random().Range(0, count);
            SetText(Required(ComboPraiseTxt, "ComboPraiseTxt"), praiseStrings[static_cast<std::size_t>(index)]);
            if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayPraiseVoice(index);
            prevPriaseStringIndex = index;
        } else {
            SetText(Required(ComboPraiseTxt, "ComboPraiseTxt"), "");
        }
        SetText(Required(comboCountTxt, "comboCountTxt"), "组合 " + FormatPlain(comboCount));
    } else {
        SetText(Required(ComboPraiseTxt, "ComboPraiseTxt"), "");
        SetText(Required(comboCountTxt, "comboCountTxt"), "");
    }

    // Rises from where the sand was cleared: 0 is the bottom row, 1 the top row.
    ScoreIncHolder->SetLocalPosition(Vector2{0.0f, -420.0f} + Vector2{0.0f, 900.0f * heightIncreaseRatio});
    if (Required(scoreIncrement, "scoreIncrement")) {
        scoreIncrement->color = color;
        scoreIncrement->text = "+ " + FormatPlain(score);
    }
    if (anim) anim->SetTrigger("Start");
}

void Canvas::SetGameoverScreenScore(int score) {
    SetText(Required(gameOverScreenHighScore, "gameOverScreenHighScore"), Prefs().HasKey(prefkeys::kHighScore) ? FormatN0(Prefs().GetInt(prefkeys::kHighScore)) : "0");
    StartRoutine(GameoverScreenScoreAnim(score));
}

Routine Canvas::GameoverScreenScoreAnim(int targetScore) {
    int currentScore = 0;
    float elapsedTime = 0.0f;
    const int startScore = 0;
    while (elapsedTime < duration && currentScore < targetScore) {
        elapsedTime += Time().DeltaTime();
        // Not divided by the duration: the count lands on the score after one second, the duration
        // only caps how long it may take.
        const float t = std::clamp(elapsedTime, 0.0f, 1.0f);
        const float v = static_cast<float>(startScore) +
                        (static_cast<float>(targetScore) - static_cast<float>(startScore)) * t;
        currentScore = static_cast<int>(std::nearbyint(v));
        SetText(Required(gameOverScreenScore, "gameOverScreenScore"), FormatN0(currentScore));
        auto* source = ComponentOn<AudioSource>(Required(soundsObject.Object(), "soundsObject"));
        if (source && !source->IsPlaying())
            if (auto* sounds = soundsObject.get()) sounds->PlayMetallicTingSound();
        co_await WaitForFrame{};
    }
    if (Prefs().HasKey(prefkeys::kHighScore) && targetScore > Prefs().GetInt(prefkeys::kHighScore)) {
        Prefs().SetInt(prefkeys::kHighScore, targetScore);
        SetText(Required(gameOverScreenHighScore, "gameOverScreenHighScore"), FormatN0(targetScore));
    }
    SetText(Required(gameOverScreenScore, "gameOverScreenScore"), FormatN0(targetScore));
}

void Canvas::ReviveWatchAdButton() {
    PlayClick();
    Show(Required(ReviveScreen, "ReviveScreen"), false);
    Time().SetTimeScale(1.0f);
    if (auto* ads = Required(AdsManager, "AdsManager")) ads->ShowRewarded();
    const auto* board = Required(PixelBoard, "PixelBoard");
    GetScene().Analytics().LogEvent("Revive", {{"score", FormatPlain(board ? board->GetCurrentScore() : 0)}});
}

void Canvas::ReviveNoThanksButton() {
    PlayClick();
    Show(Required(ReviveScreen, "ReviveScreen"), false);
    if (auto* board = Required(PixelBoard, "PixelBoard")) board->DeclineRevive();
}

void Canvas::PixelBoardSaveData() {
    if (auto* board = Required(PixelBoard, "PixelBoard")) board->SaveData();
}

void Canvas::ShowAll(std::initializer_list<std::pair<SceneObject*, const char*>> objects, bool shown) {
    // The field name goes along with the pointer so that Required can name a missing object; the
    // remaining ones are still switched.
    for (const auto& [object, field] : objects) Show(Required(object, field), shown);
}

void Canvas::RestartButtonPressed() {
    // A bomb bought for this game and never thrown is not part of the next one: its gems go back.
    if (auto* board = Required(PixelBoard, "PixelBoard")) board->RefundBoughtBomb();
    if (Prefs().HasKey(prefkeys::kCurrentMilestone)) Prefs().SetInt(prefkeys::kCurrentMilestone, 0);
    Prefs().SetInt(prefkeys::kRestartFlag, 1);
    GetScene().Reload();
}

std::vector<SceneReference> Canvas::SceneReferences() const {
    return {Ref("soundsObject", soundsObject),
            Ref("gameOverScreenScore", gameOverScreenScore),
            Ref("gameOverScreenHighScore", gameOverScreenHighScore),
            Ref("MainMenuCanvas", MainMenuCanvas),
            Ref("GameplayEssentials", GameplayEssentials),
            Ref("TutorialObject", TutorialObject),
            Ref("TutorialContinueBtn", TutorialContinueBtn),
            Ref("HelpBtn", HelpBtn),
            Ref("SettingsBtn", SettingsBtn),
            Ref("GameScore", GameScore),
            Ref("MilestoneBar", MilestoneBar),
            Ref("ScoreIncHolder", ScoreIncHolder),
            Ref("scoreIncrement", scoreIncrement),
            Ref("comboCountTxt", comboCountTxt),
            Ref("ComboPraiseTxt", ComboPraiseTxt),
            Ref("PixelBoard", PixelBoard),
            Ref("AdsManager", AdsManager),
            Ref("IARManager", IARManager),
            Ref("ReviveScreen", ReviveScreen),
            Ref("ColorUnlockScreen", ColorUnlockScreen),
            Ref("ScoreReachedScreen", ScoreReachedScreen),
            Ref("SettingsScreen", SettingsScreen), Ref("StatsScreen", StatsScreen),
            Ref("GemHolder", GemHolder),
            Ref("GameHighscoreHolder", GameHighscoreHolder),
            Ref("GameHighscoreTxt", GameHighscoreTxt),
            Ref("GemAwardBtnHolder", GemAwardBtnHolder),
            Ref("MenuCurrentMilestoneTxt", MenuCurrentMilestoneTxt),
            Ref("BuyBombButton", BuyBombButton),
            Ref("BombThrowScreen", BombThrowScreen)};
}
