// Game over: the wait after sand is left in the top rows, the revive offer and the revive itself.
#include "Scripts/AdsManager.h"
#include "Scripts/Canvas.h"
#include "Scripts/GameRules.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PlayStats.h"
#include "Scripts/PrefKeys.h"
#include "Scripts/SceneBits.h"
#include "Scripts/Sounds.h"
#include "platform/Analytics.h"
#include "platform/DateTime.h"
#include "platform/Network.h"
#include "platform/Preferences.h"

void PixelBoard::GameOverCheck() {
    if (!gameOverFlag || (Required(GameOverScreen, "GameOverScreen") && GameOverScreen->ActiveInHierarchy())) return;
    // Nothing of it opens under a milestone or colour card, where its buttons could not be tapped:
    // it begins, or goes on, once the last card is closed.
    if (milestoneScreenOn) return;
    const float now = static_cast<float>(Time().RealTime());

    if (!gameOverStartTimerFlag) {
        gameOverStartTimer = now;
        gameOverStartTimerFlag = true;
        if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayGameOverSound();
        Trigger(Required(GameOverCeilingAnim, "GameOverCeilingAnim"), "GameOver");
        timerLimit = 3.0f;
        // Each condition is asked only when those before it hold: the ad service last.
        auto* ads = Required(AdsManager, "AdsManager");
        if (playerLife >= 1 && score > rules::kReviveAboveScore && IsInternetAvailable() && ads && ads->IsRewardedAvailable()) {
            Log().Info("RT PlayerLife = " + std::to_string(playerLife));
            timerLimit = 5.0f;
            if (Required(ReviveScreen, "ReviveScreen")) ReviveScreen->SetActive(true);
            Trigger(Required(ReviveScreen, "ReviveScreen"), "Start");
            --playerLife;  // spent by the offer, taken or not
        }
        // The frame tick puts it back to 1 at its end unless a milestone screen is up.
        Time().SetTimeScale(0.0f);
        return;
    }

    if (now - gameOverStartTimer > timerLimit) {
        Time().SetTimeScale(1.0f);
        Log().Info("GAME-OVER");
        fallingIsPaused = true;
        DeleteGameDataFile();
        // The game that a waiting bomb was bought for is over: its gems go back.
        RefundBoughtBomb();
        if (Required(GameOverScreen, "GameOverScreen")) GameOverScreen->SetActive(true);
        if (auto* canvas = Required(InGameCanvas, "InGameCanvas")) canvas->SetGameoverScreenScore(score);
        GetScene().Analytics().LogEvent("Gameover", {{"score", FormatPlain(score)}});
        playstats::NoteGameOver(Prefs(), score, GetScene().DateTime().Format(GetScene().DateTime().Now()));
        Prefs().SetInt(prefkeys::kCurrentMilestone, 0);
        if (auto* ads = Required(AdsManager, "AdsManager")) ads->ShowInterstitial(true);
    }
}

Routine PixelBoard::ReviveGame() {
    playstats::NoteReviveTaken(Prefs());
    gameOverFlag = false;
    gameOverStartTimerFlag = false;
    if (Required(GameOverScreen, "GameOverScreen")) GameOverScreen->SetActive(false);
    if (auto* sounds = Required(soundsObject, "soundsObject")) sounds->PlayReviveSound();
    Trigger(Required(GameOverCeilingAnim, "GameOverCeilingAnim"), "Stop");
    // The whole board, not only the top rows: thousands of grains, vanished together.
    std::vector<Animation*> vanishing;
    for (int r = numRows - 1; r >= 0; --r)
        for (int c = 0; c < numCols; ++c)
            if (cellStates[r][c] == CellState::Occupied) {
                vanishing.push_back(grid.AnimationAt(r, c));
                ClearCell(r, c, GrainExit::Keep);
            }
    Vanish(vanishing);
    organizeIsPaused = false;
    fallingIsPaused = false;
    SaveData();
    co_await WaitForFrame{};
}

bool PixelBoard::IsInternetAvailable() { return GetScene().Network().IsReachable(); }
