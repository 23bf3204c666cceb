// The score display: the count-up of the score label and the high score.
#include <algorithm>
#include <cmath>

#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PrefKeys.h"
#include "platform/Preferences.h"

void PixelBoard::UpdateScoreOnUI() { StartRoutine(ScoreCountUp()); }

void PixelBoard::AddScore(int points) {
    if (points <= 0) return;
    score = points >= kMaxScore - score ? kMaxScore : score + points;
}

Routine PixelBoard::ScoreCountUp() {
    const float duration = 1.0f;
    const int tempHighscoreInt = Prefs().HasKey(prefkeys::kHighScore) ? Prefs().GetInt(prefkeys::kHighScore) : 0;
    float elapsedTime = 0.0f;
    while (elapsedTime < duration) {
        elapsedTime += Time().DeltaTime();
        const float t = std::clamp(elapsedTime / duration, 0.0f, 1.0f);
        // Each step closes the fraction t of what is left, so the count starts slowly and lands on the
        // score when t reaches 1. Other count-ups move the same shown value meanwhile.
        const float shown = static_cast<float>(tempScoreInt);
        const float v = shown + (static_cast<float>(score) - shown) * t;
        tempScoreInt = static_cast<int>(std::nearbyint(v));  // the default rounding: ties to even
        if (Required(scoreString, "scoreString")) scoreString->text = FormatN0(tempScoreInt);
        if (score > tempHighscoreInt && highscoreString) highscoreString->text = FormatN0(tempScoreInt);
        co_await WaitForFrame{};
    }
    if (Required(scoreString, "scoreString")) scoreString->text = FormatN0(score);
    if (Prefs().HasKey(prefkeys::kHighScore) && Prefs().GetInt(prefkeys::kHighScore) < score) {
        Prefs().SetInt(prefkeys::kHighScore, score);
        if (Required(highscoreString, "highscoreString")) highscoreString->text = FormatN0(score);
    }
}
