#include "Scripts/PlayStats.h"

#include <charconv>
#include <climits>

#include "platform/Preferences.h"

namespace playstats {

namespace {
// Counts stop at the largest int rather than wrapping round to a negative.
void Add(PreferenceStore& prefs, const char* key, int by = 1) {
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
        if (ec == std::errc{} && p == text.data() + end && v >= 0) out.push_back(v);
        pos = end + 1;
    }
    if (out.size() > static_cast<std::size_t>(kRecentGames)) out.erase(out.begin(), out.end() - kRecentGames);
    return out;
}
}  // namespace

void NoteClear(PreferenceStore& prefs, int combo) {
    Add(prefs, "StatsTotalClears");
    if (combo > prefs.GetInt("StatsBiggestCombo")) prefs.SetInt("StatsBiggestCombo", combo);
}

void NoteBombUsed(PreferenceStore& prefs) { Add(prefs, "StatsBombsUsed"); }
void NoteReviveTaken(PreferenceStore& prefs) { Add(prefs, "StatsRevivesTaken"); }
void NoteColourUnlocked(PreferenceStore& prefs) { Add(prefs, "StatsColoursUnlocked"); }

void NoteGameOver(PreferenceStore& prefs, int score, const std::string& when) {
    Add(prefs, "StatsGamesPlayed");
    if (!prefs.HasKey("StatsBestScore") || score > prefs.GetInt("StatsBestScore")) {
        prefs.SetInt("StatsBestScore", score);
        prefs.SetString("StatsBestScoreWhen", when);
    }
    std::vector<int> recent = ParseScores(prefs.GetString("StatsRecentScores", ""));
    recent.push_back(score < 0 ? 0 : score);
    if (recent.size() > static_cast<std::size_t>(kRecentGames)) recent.erase(recent.begin());
    std::string text;
    for (int s : recent) {
        if (!text.empty()) text += ',';
        text += std::to_string(s);
    }
    prefs.SetString("StatsRecentScores", text);
}

Summary Read(const PreferenceStore& prefs) {
    Summary s;
    s.gamesPlayed = prefs.GetInt("StatsGamesPlayed");
    s.bestScore = prefs.GetInt("StatsBestScore");
    s.bestScoreWhen = prefs.GetString("StatsBestScoreWhen", "");
    s.recentScores = ParseScores(prefs.GetString("StatsRecentScores", ""));
    long long sum = 0;
    for (int v : s.recentScores) sum += v;
    s.averageOfRecent = s.recentScores.empty() ? 0 : static_cast<int>(sum / static_cast<long long>(s.recentScores.size()));
    s.totalClears = prefs.GetInt("StatsTotalClears");
    s.biggestCombo = prefs.GetInt("StatsBiggestCombo");
    s.bombsUsed = prefs.GetInt("StatsBombsUsed");
    s.revivesTaken = prefs.GetInt("StatsRevivesTaken");
    s.coloursUnlocked = prefs.GetInt("StatsColoursUnlocked");
    return s;
}

}  // namespace playstats
