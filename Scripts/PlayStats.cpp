/*
 * Keeps running counts, a best score and a short list of recent scores in the preference store.
 * The Note functions read the stored value, change it and write it back, holding nothing in memory
 * between calls, and Read gathers the same keys into a Summary. The recent scores are one
 * comma-separated text that goes through ParseScores on both paths, so noting a game over also
 * drops entries that could not be read.
 */
#include "Scripts/PlayStats.h"

#include <charconv>
#include <climits>

#include "Scripts/PrefKeys.h"
#include "platform/Preferences.h"

namespace playstats {

namespace {
// Counts stop at the largest int rather than wrapping round to a negative.
void Add(PreferenceStore& prefs, const char* key, int by = 1) {
    // Summed in long long, so a count already at INT_MAX becomes 2147483648 here and is capped
    // below instead of overflowing an int.
    const long long v = static_cast<long long>(prefs.GetInt(key)) + by;
    prefs.SetInt(key, v > INT_MAX ? INT_MAX : static_cast<int>(v));
}

// Whatever is not a list of whole numbers (a damaged store) reads as the numbers it holds.
std::vector<int> ParseScores(const std::string& text) {
    std::vector<int> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        int v = 0;
        auto [p, ec] = std::from_chars(text.data() + pos, text.data() + end, v);
        // The number must fill its whole piece: "12,x,7" gives 12 and 7, while "12a", an empty
        // piece, a negative or a value too large for int is dropped.
        if (ec == std::errc{} && p == text.data() + end && v >= 0) out.push_back(v);
        // After the last piece this is one past the size, which ends the loop.
        pos = end + 1;
    }
    // The newest scores are at the end, so 23 entries lose their first three.
    if (out.size() > static_cast<std::size_t>(kRecentGames)) out.erase(out.begin(), out.end() - kRecentGames);
    return out;
}
}  // namespace

void NoteClear(PreferenceStore& prefs, int combo) {
    Add(prefs, prefkeys::kStatsTotalClears);
    if (combo > prefs.GetInt(prefkeys::kStatsBiggestCombo)) prefs.SetInt(prefkeys::kStatsBiggestCombo, combo);
}

void NoteBombUsed(PreferenceStore& prefs) { Add(prefs, prefkeys::kStatsBombsUsed); }
void NoteReviveTaken(PreferenceStore& prefs) { Add(prefs, prefkeys::kStatsRevivesTaken); }
void NoteColourUnlocked(PreferenceStore& prefs) { Add(prefs, prefkeys::kStatsColoursUnlocked); }

void NoteGameOver(PreferenceStore& prefs, int score, const std::string& when) {
    Add(prefs, prefkeys::kStatsGamesPlayed);
    // HasKey lets a first game of score 0 set the best and its time; a later tie keeps the earlier
    // time.
    if (!prefs.HasKey(prefkeys::kStatsBestScore) || score > prefs.GetInt(prefkeys::kStatsBestScore)) {
        prefs.SetInt(prefkeys::kStatsBestScore, score);
        prefs.SetString(prefkeys::kStatsBestScoreWhen, when);
    }
    std::vector<int> recent = ParseScores(prefs.GetString(prefkeys::kStatsRecentScores, ""));
    // A negative would be dropped by ParseScores at the next read, so it is stored as 0.
    recent.push_back(score < 0 ? 0 : score);
    // ParseScores returns at most kRecentGames, so one push is at most one too many.
    if (recent.size() > static_cast<std::size_t>(kRecentGames)) recent.erase(recent.begin());
    std::string text;
    for (int s : recent) {
        if (!text.empty()) text += ',';
        text += std::to_string(s);
    }
    prefs.SetString(prefkeys::kStatsRecentScores, text);
}

Summary Read(const PreferenceStore& prefs) {
    Summary s;
    s.gamesPlayed = prefs.GetInt(prefkeys::kStatsGamesPlayed);
    s.bestScore = prefs.GetInt(prefkeys::kStatsBestScore);
    s.bestScoreWhen = prefs.GetString(prefkeys::kStatsBestScoreWhen, "");
    s.recentScores = ParseScores(prefs.GetString(prefkeys::kStatsRecentScores, ""));
    long long sum = 0;
    for (int v : s.recentScores) sum += v;
    // The test for empty avoids dividing by zero; 10, 20 and 25 give 55 / 3 = 18.
    s.averageOfRecent = s.recentScores.empty() ? 0 : static_cast<int>(sum / static_cast<long long>(s.recentScores.size()));
    s.totalClears = prefs.GetInt(prefkeys::kStatsTotalClears);
    s.biggestCombo = prefs.GetInt(prefkeys::kStatsBiggestCombo);
    s.bombsUsed = prefs.GetInt(prefkeys::kStatsBombsUsed);
    s.revivesTaken = prefs.GetInt(prefkeys::kStatsRevivesTaken);
    s.coloursUnlocked = prefs.GetInt(prefkeys::kStatsColoursUnlocked);
    return s;
}

}  // namespace playstats
