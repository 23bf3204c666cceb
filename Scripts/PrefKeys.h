// The names under which the game keeps its state in the preference store, each spelled once here.
// Renaming one loses what players have stored under the old name: these are part of the data folder.
#pragma once

namespace prefkeys {

// Progress.
inline constexpr const char* kHighScore = "HighScore";
// The last milestone reached in the game under way (0 at a game over or a restart); the menu shows
// it. The checks store a milestone only where the key exists: the menu creates it.
inline constexpr const char* kCurrentMilestone = "CurrentMilestone";
inline constexpr const char* kGems = "Gems";
// The cost of a bomb bought and not yet thrown, kept from the purchase to the throw or the refund. A
// start that finds it (the app was killed while the bomb waited) pays it back.
inline constexpr const char* kWaitingBombCost = "WaitingBombCost";

// The tutorial and the restart.
inline constexpr const char* kTutorialPassed = "TutorialPassed";
inline constexpr const char* kTutorialSeen = "TutorialSeen";
// A restart reloads the scene with 1 here: the menu's start goes straight into a new game.
inline constexpr const char* kRestartFlag = "RestartFlag";

// The settings' switches: 1 on, 0 off.
inline constexpr const char* kSoundToggle = "SoundToggle";
inline constexpr const char* kVibrationToggle = "VibrationToggle";
inline constexpr const char* kColorBlindToggle = "ColorBlindToggle";
inline constexpr const char* kTapToPlace = "TapToPlace";
inline constexpr const char* kReduceMotionToggle = "ReduceMotionToggle";
// The desktop window's full screen (1 full screen, 0 or missing a window).
inline constexpr const char* kFullscreenToggle = "FullscreenToggle";

// Ads and the review prompt.
inline constexpr const char* kLastAdTime = "LastAdTime";        // local date and time of the last ad
inline constexpr const char* kFirstYellowUnlock = "first_yellow_unlock";  // the device's first unlock happened
inline constexpr const char* kLaunchNumber = "LaunchNumber";    // starts of the app, counted once per start
inline constexpr const char* kPlayerRated = "PlayerRatedKey";

// The Stats card's totals.
inline constexpr const char* kStatsGamesPlayed = "StatsGamesPlayed";
inline constexpr const char* kStatsBestScore = "StatsBestScore";
inline constexpr const char* kStatsBestScoreWhen = "StatsBestScoreWhen";  // text: the local date and time
inline constexpr const char* kStatsRecentScores = "StatsRecentScores";    // text: comma separated, oldest first
inline constexpr const char* kStatsTotalClears = "StatsTotalClears";
inline constexpr const char* kStatsBiggestCombo = "StatsBiggestCombo";
inline constexpr const char* kStatsBombsUsed = "StatsBombsUsed";
inline constexpr const char* kStatsRevivesTaken = "StatsRevivesTaken";
inline constexpr const char* kStatsColoursUnlocked = "StatsColoursUnlocked";

}  // namespace prefkeys
