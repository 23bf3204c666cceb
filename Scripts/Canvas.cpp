#include "Scripts/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Scripts/AdsManager.h"
#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/Sounds.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Preferences.h"
#include "platform/Random.h"

namespace {
template <class T>
T* ComponentOn(SceneObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}
void SetText(TextLabel* label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

void Canvas::OnStart() {
    if (ScoreIncHolder) ScoreAnimOriginalPos = ScoreIncHolder->LocalPosition().xy();
    // Every scene start restarts the ad cooldown: a restart is not a moment for an ad.
    if (auto* ads = ComponentOn<::AdsManager>(AdsManager)) ads->UpdateLastAdTime();
}

void Canvas::StartScoreIncrementAnim(int score, float heightIncreaseRatio, Color color, int comboCount) {
    if (!ScoreIncHolder) return;
    auto* anim = ScoreIncHolder->GetComponent<Animation>();
    // Firing "Start" below restarts the clip from its beginning, which stops the one playing.
    if (anim) anim->ResetTrigger("Start");
    ScoreIncHolder->SetLocalPosition(ScoreAnimOriginalPos);

    if (comboCount > 1) {
        if (comboCount >= 3 && comboCount % 3 == 0) {
            const int count = static_cast<int>(praiseStrings.size());
            int index = GetScene().Random().Range(0, count);
            while (index == prevPriaseStringIndex) index = GetScene().Random().Range(0, count);
            SetText(ComboPraiseTxt, praiseStrings[static_cast<std::size_t>(index)]);
            if (auto* sounds = ComponentOn<Sounds>(soundsObject)) sounds->PlayPraiseVoice(index);
            prevPriaseStringIndex = index;
        } else {
            SetText(ComboPraiseTxt, "");
        }
        SetText(comboCountTxt, "组合 " + FormatPlain(comboCount));
    } else {
        SetText(ComboPraiseTxt, "");
        SetText(comboCountTxt, "");
    }

    // Rises from where the sand was cleared: 0 is the bottom row, 1 the top row.
    ScoreIncHolder->SetLocalPosition(Vector2{0.0f, -420.0f} + Vector2{0.0f, 900.0f * heightIncreaseRatio});
    if (scoreIncrement) {
        scoreIncrement->color = color;
        scoreIncrement->text = "+ " + FormatPlain(score);
    }
    if (anim) anim->SetTrigger("Start");
}

void Canvas::SetGameoverScreenScore(int score) {
    SetText(gameOverScreenHighScore, Prefs().HasKey("HighScore") ? FormatN0(Prefs().GetInt("HighScore")) : "0");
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
        SetText(gameOverScreenScore, FormatN0(currentScore));
        auto* source = ComponentOn<AudioSource>(soundsObject);
        if (source && !source->IsPlaying())
            if (auto* sounds = ComponentOn<Sounds>(soundsObject)) sounds->PlayMetallicTingSound();
        co_await WaitForFrame{};
    }
    if (Prefs().HasKey("HighScore") && targetScore > Prefs().GetInt("HighScore")) {
        Prefs().SetInt("HighScore", targetScore);
        SetText(gameOverScreenHighScore, FormatN0(targetScore));
    }
    SetText(gameOverScreenScore, FormatN0(targetScore));
}

void Canvas::ReviveWatchAdButton() {
    if (auto* sounds = ComponentOn<Sounds>(soundsObject)) sounds->PlayButtonClickSound();
    if (ReviveScreen) ReviveScreen->SetActive(false);
    Time().SetTimeScale(1.0f);
    if (auto* ads = ComponentOn<::AdsManager>(AdsManager)) ads->ShowRewarded();
    const auto* board = ComponentOn<::PixelBoard>(PixelBoard);
    GetScene().Analytics().LogEvent("Revive", {{"score", FormatPlain(board ? board->GetCurrentScore() : 0)}});
}

void Canvas::PixelBoardSaveData() {
    if (auto* board = ComponentOn<::PixelBoard>(PixelBoard)) board->SaveData();
}

void Canvas::RestartButtonPressed() {
    if (Prefs().HasKey("CurrentMilestone")) Prefs().SetInt("CurrentMilestone", 0);
    Prefs().SetInt("RestartFlag", 1);
    GetScene().Reload();
}
