// Every game of a start recorded in the data folder, the best one kept through the rotation, and
// "Watch best game": played back to its recorded end, steered by its bar's buttons, and leaving the
// player's folder and preferences exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "Scripts/NumberFormat.h"
#include "app/Bot.h"
#include "app/GameRecordings.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/SessionInput.h"
#include "engine/Overlays.h"
#include "platform/Preferences.h"
#include "services/JsonlAnalytics.h"
#include "services/LocalDataFolder.h"
#include "services/LocalAdService.h"
#include "services/StoredPermissions.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<GameSession> OpenSession(const std::string& dataDir, bool recordGames, unsigned long long seed = 7) {
    SessionConfig config;
    config.dataDir = dataDir;
    config.seed = seed;
    config.recordGames = recordGames;
    std::string error;
    auto session = GameSession::Create(config, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

// Plays `games` bot games on a recording session and closes it, as a player's start of the app would.
void PlayRecorded(const std::string& dataDir, int games, unsigned long long seed = 7) {
    auto session = OpenSession(dataDir, true, seed);
    ASSERT_TRUE(session);
    BotOptions bot;
    bot.games = games;
    std::ostringstream out, errors;
    ASSERT_EQ(RunBot(*session, bot, out, errors), 0) << errors.str();
    session->Quit();
}

std::vector<std::string> Recordings(const std::string& dataDir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(GameRecordings::Folder(dataDir)))
        if (e.path().extension() == ".jsonl") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file under the folder, by its path, with its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path().string());
    return files;
}

void Press(GameSession& session, const std::string& handler) {
    std::string why;
    ASSERT_TRUE(PressButton(session, handler, &why)) << handler << ": " << why;
}

}  // namespace

TEST(Recordings, EveryGameOfAStartIsRecordedAndTheBestNamedWithItsFrames) {
    TempDir data;
    PlayRecorded(data.Path(), 3);
    const auto names = Recordings(data.Path());
    ASSERT_EQ(names.size(), 1u);
    const auto best = GameRecordings::ReadBest(LocalDataFolder(data.Path()));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->file, names.front());
    // The best of the three games, as the Stats card keeps it.
    auto prefs = OpenSession(data.Path(), false);
    ASSERT_TRUE(prefs);
    EXPECT_EQ(best->score, prefs->Prefs().GetInt("StatsBestScore"));
    EXPECT_GT(best->score, 0);
    EXPECT_LT(best->start, best->end);
    prefs.reset();

    // The recording is a replay: played headless on a fresh folder it ends where the start ended.
    TempDir fresh;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + fresh.Path() + " --script " + GameRecordings::Folder(data.Path()) + "/" +
                               names.front(),
                           &out),
              0)
        << out;
    std::string a, b;
    RunGrainline("prefs --data-dir " + data.Path(), &a);
    RunGrainline("prefs --data-dir " + fresh.Path(), &b);
    EXPECT_EQ(a, b);
}

TEST(Recordings, OlderRecordingsAreRotatedAndTheBestGamesIsKept) {
    TempDir data;
    const std::string folder = GameRecordings::Folder(data.Path());
    fs::create_directories(folder);
    for (int day = 1; day <= 8; ++day) WriteBytes(folder + "/game-2025010" + std::to_string(day) + "-120000.jsonl", "{}\n");
    WriteBytes(folder + "/best.json", R"({"file":"game-20250101-120000.jsonl","score":900,"start":10,"end":500,"when":""})");
    WriteBytes(folder + "/notes.txt", "the player's own file\n");
    {
        auto session = OpenSession(data.Path(), true);
        ASSERT_TRUE(session);
        session->LoadScene();
        session->RunFrames(3);
        session->Quit();
    }
    const auto names = Recordings(data.Path());
    // The best game's, the four newest before this start, and this start's own.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(GameRecordings::kKept + 1));
    EXPECT_EQ(names.front(), "game-20250101-120000.jsonl");
    EXPECT_EQ(names[1], "game-20250105-120000.jsonl");
    EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
    // A game that does not beat the best leaves it where it was.
    EXPECT_EQ(GameRecordings::ReadBest(LocalDataFolder(data.Path()))->file, "game-20250101-120000.jsonl");
}

TEST(Recordings, ABestFileThatLeadsOutOfTheFolderIsNotRead) {
    TempDir data;
    fs::create_directories(GameRecordings::Folder(data.Path()));
    for (const char* text : {R"({"file":"../prefs.sqlite","score":1,"start":0,"end":1})", R"({"file":"game-x.jsonl","score":1,"start":9,"end":1})",
                             "not json"}) {
        WriteBytes(GameRecordings::Folder(data.Path()) + "/best.json", text);
        std::string why;
        EXPECT_FALSE(GameRecordings::ReadBest(LocalDataFolder(data.Path()), &why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

TEST(Playback, TheBestGamePlaysToItsRecordedEndAndChangesNothingOfThePlayers) {
    TempDir data;
    // Seed 8: the second game is the better, with two revives, each with its ad watched.
    PlayRecorded(data.Path(), 2, 8);
    const auto best = GameRecordings::ReadBest(LocalDataFolder(data.Path()));
    ASSERT_TRUE(best);

    auto session = OpenSession(data.Path(), false, 99);
    ASSERT_TRUE(session);
    session->LoadScene();
    session->RunFrames(5);
    session->FinishWrites();
    const auto filesBefore = FolderBytes(data.Path());
    const auto prefsBefore = session->Prefs().All();
    const auto eventsBefore = session->Analytics().Events().size();

    Press(*session, "WatchBestGame");
    ReplayPlayer& player = *session->Player();
    SceneObject* screen = session->GetEngine().Find("PlaybackScreen");
    ASSERT_TRUE(screen);
    EXPECT_EQ(session->GetEngine().Overlays().Top(), screen) << "the playback owns the board while it is up";
    ASSERT_NE(player.GetState(), GamePlayback::State::Idle);
    for (int i = 0; i < 100000 && player.GetState() == GamePlayback::State::Finding; ++i) session->RunFrame();
    ASSERT_EQ(player.GetState(), GamePlayback::State::Playing);
    EXPECT_TRUE(session->PlaybackShown(nullptr));
    // Real speed: a second of the player's frames plays a second of the game.
    const long long at = player.Played()->FramesRun();
    session->RunFrames(30);
    EXPECT_NEAR(static_cast<double>(player.Played()->FramesRun() - at), 30.0, 1.0);
    Press(*session, "TogglePlaybackPause");
    const long long paused = player.Played()->FramesRun();
    session->RunFrames(30);
    EXPECT_EQ(player.Played()->FramesRun(), paused);
    Press(*session, "TogglePlaybackPause");
    Press(*session, "PlaybackFaster");
    Press(*session, "PlaybackFaster");
    EXPECT_EQ(player.Speed(), 4);
    const long long fast = player.Played()->FramesRun();
    session->RunFrames(30);
    EXPECT_NEAR(static_cast<double>(player.Played()->FramesRun() - fast), 120.0, 4.0);
    // The bot watches the ad of every revive it takes: the played game shows them, the playback does not.
    bool adPlayed = false;
    for (int i = 0; i < 200000 && player.GetState() == GamePlayback::State::Playing; ++i) {
        session->RunFrame();
        if (player.Played() && player.Played()->Ads().IsShowing()) {
            adPlayed = true;
            ASSERT_EQ(player.Played()->GetEngine().Find("ServiceOverlay")->Alpha(), 0.0f) << "an ad shown in the playback";
        }
    }
    EXPECT_TRUE(adPlayed) << "the best game had a revive's ad";
    ASSERT_EQ(player.GetState(), GamePlayback::State::Ended);
    session->RunFrame();  // the bar shows it
    // The recorded game's end: its game over, at the recorded score, and the game-over card run on
    // (without the player's later taps) until it has counted that score up.
    EXPECT_GE(player.Played()->FramesRun(), best->end);
    EXPECT_LE(player.Played()->FramesRun(), best->end + 4 * 30);
    EXPECT_EQ(player.Score(), best->score);
    EXPECT_TRUE(IsShown(player.Played()->GetEngine(), "GameOverScreen"));
    EXPECT_EQ(player.Played()->GetEngine().Find("gameOverScreenScore")->GetComponent<TextLabel>()->text, FormatN0(best->score));
    EXPECT_EQ(session->GetEngine().Find("PlaybackStatusTxt")->GetComponent<TextLabel>()->text.find("The end"), 0u);
    const std::string temporary = player.Played()->DataDir();

    Press(*session, "LeavePlayback");
    EXPECT_EQ(player.GetState(), GamePlayback::State::Idle);
    EXPECT_FALSE(session->GetEngine().Overlays().Covers());
    EXPECT_FALSE(fs::exists(temporary)) << "the played-back game's folder goes with it";
    session->FinishWrites();
    EXPECT_EQ(session->Prefs().All(), prefsBefore);
    EXPECT_EQ(session->Analytics().Events().size(), eventsBefore) << "no analytics event";
    EXPECT_EQ(FolderBytes(data.Path()), filesBefore);
}

TEST(Playback, TheGameJustEndedIsWatchedFromItsOwnGameOverScreen) {
    TempDir data;
    auto session = OpenSession(data.Path(), true);
    ASSERT_TRUE(session);
    BotOptions bot;
    std::ostringstream out, errors;
    ASSERT_EQ(RunBot(*session, bot, out, errors), 0) << errors.str();
    for (int i = 0; i < 300 && !IsShown(session->GetEngine(), "GameOverScreen"); ++i) session->RunFrame();
    ASSERT_TRUE(IsShown(session->GetEngine(), "GameOverScreen"));
    // At once: the recording and best.json are still on their way to the disk.
    Press(*session, "WatchBestGame");
    ReplayPlayer& player = *session->Player();
    ASSERT_NE(player.GetState(), GamePlayback::State::Idle) << player.Problem();
    Press(*session, "PlaybackFaster");
    Press(*session, "PlaybackFaster");
    for (int i = 0; i < 100000 && player.GetState() != GamePlayback::State::Ended; ++i) session->RunFrame();
    EXPECT_EQ(player.Score(), session->Prefs().GetInt("StatsBestScore"));
    Press(*session, "LeavePlayback");
    EXPECT_TRUE(IsShown(session->GetEngine(), "GameOverScreen")) << "back where it was opened";
}

TEST(Playback, NothingRecordedOrAnotherVersionsRecordingIsSaidAndNotPlayed) {
    TempDir data;
    auto session = OpenSession(data.Path(), false);
    ASSERT_TRUE(session);
    session->LoadScene();
    session->RunFrames(2);
    const auto status = [&] { return session->GetEngine().Find("PlaybackStatusTxt")->GetComponent<TextLabel>()->text; };
    Press(*session, "WatchBestGame");
    EXPECT_EQ(session->Player()->GetState(), GamePlayback::State::Idle);
    EXPECT_NE(status().find("No game recorded yet"), std::string::npos) << status();
    EXPECT_FALSE(IsShown(session->GetEngine(), "PlaybackControls"));
    Press(*session, "LeavePlayback");
    EXPECT_FALSE(session->GetEngine().Overlays().Covers());

    const std::string folder = GameRecordings::Folder(data.Path());
    fs::create_directories(folder);
    WriteBytes(folder + "/game-20260101-120000.jsonl", "{\"replay\":{\"version\":\"0.0-old\",\"seed\":\"1\"}}\n{\"frames\":10}\n");
    WriteBytes(folder + "/best.json", R"({"file":"game-20260101-120000.jsonl","score":5,"start":0,"end":10})");
    Press(*session, "WatchBestGame");
    EXPECT_EQ(session->Player()->GetState(), GamePlayback::State::Idle);
    EXPECT_NE(status().find("Grainline 0.0-old"), std::string::npos) << status();
    EXPECT_NE(status().find("Grainline " + std::string(BuildVersion())), std::string::npos) << status();
}

TEST(Playback, TheReplayCommandRefusesWhatItCannotPlayBeforeAWindowOpens) {
    TempDir files;
    const std::string old = files.File("old.jsonl");
    WriteBytes(old, "{\"replay\":{\"version\":\"0.0-old\",\"seed\":\"1\"}}\n{\"frames\":10}\n");
    const std::string plain = files.File("plain.jsonl");
    WriteBytes(plain, "{\"frames\":10}\n");
    const struct {
        std::string args;
        std::vector<std::string> said;
    } cases[] = {
        {"replay " + old, {"recorded by Grainline 0.0-old", "this is Grainline " + std::string(BuildVersion())}},
        {"replay " + plain, {"is not a Grainline replay"}},
        {"replay " + files.File("missing.jsonl"), {"missing.jsonl"}},
        {"replay", {"replay needs a replay file"}},
        {"replay " + old + " --headless --data-dir " + files.Path(), {"replay plays in a window"}},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunGrainline(c.args, &out), 2) << c.args << "\n" << out;
        for (const std::string& said : c.said) EXPECT_NE(out.find(said), std::string::npos) << c.args << "\n" << out;
    }
}

// The browser's own notification prompt is answered by the page between frames: the recording keeps
// the answer where it came, so that its replay answers the same (a refusal is not replayed as a grant).
TEST(Recordings, TheBrowsersOwnPromptIsReplayedWithTheAnswerThePlayerGave) {
    for (const bool grant : {false, true}) {
        SCOPED_TRACE(grant ? "granted" : "refused");
        TempDir data;
        {
            SessionConfig config;
            config.dataDir = data.Path();
            config.seed = 3;
            config.recordGames = true;
            config.playerPrompts = true;  // as in the browser: the player answers, through the page
            config.devicePermissionPrompt = true;
            std::string error;
            auto session = GameSession::Create(config, &error);
            ASSERT_TRUE(session) << error;
            session->Prefs().SetInt("LaunchNumber", 3);  // a start that asks
            session->LoadScene();
            session->RunFrames(20);
            ASSERT_EQ(session->Permissions().PendingPrompt(), "android.permission.POST_NOTIFICATIONS");
            session->AnswerDevicePrompt(grant);
            session->RunFrames(20);
            EXPECT_EQ(session->Permissions().HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"), grant);
            session->Quit();
        }
        const auto names = Recordings(data.Path());
        ASSERT_EQ(names.size(), 1u);
        const std::string file = GameRecordings::Folder(data.Path()) + "/" + names.front();
        EXPECT_NE(ReadBytes(file).find(grant ? R"({"prompt":"grant"})" : R"({"prompt":"deny"})"), std::string::npos);
        TempDir fresh;
        std::string out;
        ASSERT_EQ(RunGrainline("--headless --data-dir " + fresh.Path() + " --script " + file, &out), 0) << out;
        std::string a, b;
        RunGrainline("prefs --data-dir " + data.Path(), &a);
        RunGrainline("prefs --data-dir " + fresh.Path(), &b);
        EXPECT_EQ(a, b);
    }
}

// Leaving while the best game is still being found, from the bar or by closing the app, stops the
// finding there and takes its folder with it.
TEST(Playback, LeavingWhileTheGameIsBeingFoundStopsCleanly) {
    TempDir data;
    PlayRecorded(data.Path(), 2, 8);
    auto session = OpenSession(data.Path(), false, 99);
    ASSERT_TRUE(session);
    session->LoadScene();
    session->RunFrames(5);
    ReplayPlayer& player = *session->Player();
    Press(*session, "WatchBestGame");
    session->RunFrame();
    ASSERT_EQ(player.GetState(), GamePlayback::State::Finding);
    const std::string temporary = player.Played()->DataDir();
    Press(*session, "LeavePlayback");
    EXPECT_EQ(player.GetState(), GamePlayback::State::Idle);
    EXPECT_FALSE(fs::exists(temporary));
    session->RunFrames(3);
    Press(*session, "WatchBestGame");
    session->RunFrame();
    ASSERT_EQ(player.GetState(), GamePlayback::State::Finding);
    const std::string again = player.Played()->DataDir();
    session.reset();
    EXPECT_FALSE(fs::exists(again));
}
