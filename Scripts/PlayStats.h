// A record of how the player plays, kept in the preference store so that it outlives restarts
// and kills as the other keys do. What happens within a game (clears, combos, bombs, revives,
// colour unlocks) is counted as it happens, so a game the system kills keeps what it counted;
// the game itself (played, best, recent scores) is counted at its game over.
//
// Keys: "StatsGamesPlayed", "StatsBestScore", "StatsBestScoreWhen" (text, the local date and time
// of the best game over), "StatsRecentScores" (text: the last 20 final scores, oldest first, comma
// separated), "StatsTotalClears", "StatsBiggestCombo", "StatsBombsUsed", "StatsRevivesTaken",
// "StatsColoursUnlocked".
#pragma once

#include <string>
#include <vector>

class PreferenceStore;

namespace playstats {

inline constexpr int kRecentGames = 20;

struct Summary {
    int gamesPlayed = 0;
    int bestScore = 0;
    std::string bestScoreWhen;  // empty before the first game over
    std::vector<int> recentScores;
    int averageOfRecent = 0;    // rounded down; 0 with no games
    int totalClears = 0;
    int biggestCombo = 0;
    int bombsUsed = 0;
    int revivesTaken = 0;
    int coloursUnlocked = 0;
};

// A clear, the `combo`-th of its chain.
void NoteClear(PreferenceStore& prefs, int combo);
void NoteBombUsed(PreferenceStore& prefs);
void NoteReviveTaken(PreferenceStore& prefs);
void NoteColourUnlocked(PreferenceStore& prefs);
// A game over with its final score, at local time `when`.
void NoteGameOver(PreferenceStore& prefs, int score, const std::string& when);

Summary Read(const PreferenceStore& prefs);

}  // namespace playstats
