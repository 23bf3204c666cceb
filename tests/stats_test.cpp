// The record of how the player plays: counted at each game over and as the game goes, kept in the
// preference store across a session that ends without quitting, and shown by the Stats card.
#include <gtest/gtest.h>

#include <sstream>

#include "Scripts/PlayStats.h"
#include "Scripts/StatsScreen.h"
#include "platform/Json.h"
#include "tests/save_fixture.h"

namespace {

struct Stats : GameFixture {
    void EndGame(int score) {
        PixelBoardAccess::score(*board) = score;
        PixelBoardAccess::gameOverFlag(*board) = true;
        for (int n = 0; n < 400 && !IsShown(GetScene(), "GameOverScreen"); ++n) Frames(1);
        ASSERT_TRUE(IsShown(GetScene(), "GameOverScreen"));
    }
    std::string Label(const char* name) { return GetScene().Find(name)->GetComponent<TextLabel>()->text; }
};

TEST_F(Stats, GameOversAreCountedAndKeptAcrossASessionEndedWithoutQuitting) {
    Start();
    EXPECT_EQ(session->Prefs().GetInt("StatsGamesPlayed"), 0);
    EndGame(12345);
    // Ended as a kill ends it: no quit, no flush of the game's own.
    Start();
    EXPECT_EQ(session->Prefs().GetInt("StatsGamesPlayed"), 1);
    EXPECT_EQ(session->Prefs().GetInt("StatsBestScore"), 12345);
    EXPECT_EQ(session->Prefs().GetString("StatsBestScoreWhen"), "2026-01-01 12:00:03");
    EXPECT_EQ(session->Prefs().GetString("StatsRecentScores"), "12345");

    EndGame(500);
    Start();
    EXPECT_EQ(session->Prefs().GetInt("StatsGamesPlayed"), 2);
    EXPECT_EQ(session->Prefs().GetInt("StatsBestScore"), 12345) << "a lower score is no new best";
    EXPECT_EQ(session->Prefs().GetString("StatsRecentScores"), "12345,500");

    // The card reads the store as it opens.
    canvas->OpenStatsScreen();
    Frames(1);
    EXPECT_TRUE(IsShown(GetScene(), "StatsScreen"));
    EXPECT_TRUE(GetScene().Overlays().Covers());
    EXPECT_EQ(Label("StatsGamesTxt"), "2");
    EXPECT_EQ(Label("StatsBestTxt"), "12,345");
    EXPECT_EQ(Label("StatsBestWhenTxt"), "on 2026-01-01");
    EXPECT_EQ(Label("StatsAverageTxt"), "6,422");
    GetScene().Find("StatsScreen")->GetComponent<StatsScreen>()->CloseStats();
    Frames(1);
    EXPECT_FALSE(GetScene().Overlays().Covers());
}

TEST_F(Stats, TheAverageIsOfTheLastTwentyGamesAndADamagedListReadsAsWhatItHolds) {
    Start();
    std::string many;
    for (int i = 1; i <= 25; ++i) {
        if (!many.empty()) many += ',';
        many += std::to_string(i * 100);
    }
    session->Prefs().SetString("StatsRecentScores", many);
    EndGame(0);
    // The last 20 of 26 games: 700 .. 2500 and the 0 just played.
    const std::string kept = session->Prefs().GetString("StatsRecentScores");
    EXPECT_EQ(kept.substr(0, 4), "700,");
    EXPECT_EQ(kept.substr(kept.size() - 7), ",2500,0");
    EXPECT_EQ(playstats::Read(session->Prefs()).averageOfRecent, (700 + 2500) * 19 / 2 / 20);

    session->Prefs().SetString("StatsRecentScores", "10,x,,-5,30");
    EXPECT_EQ(playstats::Read(session->Prefs()).recentScores, (std::vector<int>{10, 30}));
    EXPECT_EQ(playstats::Read(session->Prefs()).averageOfRecent, 20);
}

TEST(StatsFromTheBot, TheBotsGamesAreCountedAsItReportsThem) {
    TempDir data;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --bot --games 6 --seed 3 --data-dir " + data.Path(), &out), 0) << out;
    // The summary is the one line of standard output; the games' lines go to standard error.
    const std::size_t at = out.find("{\"games\"");
    ASSERT_NE(at, std::string::npos) << out;
    const JsonParseResult summary = ParseJson(out.substr(at, out.find('\n', at) - at));
    ASSERT_TRUE(summary.ok) << out;
    std::string prefsText;
    ASSERT_EQ(RunGrainline("prefs --data-dir " + data.Path(), &prefsText), 0);
    const JsonParseResult prefs = ParseJson(prefsText.substr(0, prefsText.find('\n')));
    ASSERT_TRUE(prefs.ok) << prefsText;
    const JsonValue& s = summary.value;
    const JsonValue& p = prefs.value;
    std::string scores;
    int best = 0;
    for (const JsonValue& v : s.Get("scores")->Items()) {
        scores += (scores.empty() ? "" : ",") + std::to_string(v.AsInt());
        best = std::max(best, static_cast<int>(v.AsInt()));
    }
    EXPECT_EQ(p.Get("StatsGamesPlayed")->AsInt(), 6);
    EXPECT_EQ(p.Get("StatsRecentScores")->AsString(), scores);
    EXPECT_EQ(p.Get("StatsBestScore")->AsInt(), best);
    EXPECT_EQ(p.Get("StatsTotalClears") ? p.Get("StatsTotalClears")->AsInt() : 0, s.Get("clears")->AsInt());
    EXPECT_EQ(p.Get("StatsBiggestCombo") ? p.Get("StatsBiggestCombo")->AsInt() : 0, s.Get("maxCombo")->AsInt());
    EXPECT_EQ(p.Get("StatsRevivesTaken") ? p.Get("StatsRevivesTaken")->AsInt() : 0, s.Get("revives")->AsInt());
}

}  // namespace
