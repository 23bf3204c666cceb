// The desktop window on SDL's dummy video and audio drivers (no display needed): its keys, its
// pause and full screen, its name and class against the launcher, and its end on a close or SIGTERM.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Scripts/PixelBoardAccess.h"
#include "app/CommandLine.h"
#include "app/SessionInput.h"
#include "app/WindowRun.h"
#include "backends/sdl/SdlOffscreen.h"
#include "backends/sdl/SdlWindow.h"
#include "engine/Engine.h"
#include "platform/Json.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"
#include "tests/sdl_support.h"

namespace {

// Every test here opens a window on SDL's dummy drivers, asked for by name as the window requires.
void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void PushKey(SDL_Keycode sym, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

struct Recorder final : TouchFeed, KeyFeed {
    std::vector<Key> keys;
    int downs = 0;
    void Press(Key key) override { keys.push_back(key); }
    void Down(int, Vector2) override { ++downs; }
    void Move(int, Vector2) override {}
    void Up(int, Vector2) override {}
    void Cancel(int) override {}
};

struct WindowKeys : ::testing::Test {
    void SetUp() override {
        UseDummyDrivers();
        std::string error;
        SdlWindow::Failure failure = SdlWindow::Failure::None;
        window = SdlWindow::Open("Grainline", GRAINLINE_APP_ID, 540, 960, &error, &failure);
        ASSERT_TRUE(window) << error;
        hooks.quit = [this] { ++quits; };
        hooks.togglePause = [this] { ++pauses; };
        hooks.toggleFullscreen = [this] { ++fullscreens; };
    }
    void Pump() { window->PumpEvents(recorder, recorder, hooks); }

    std::unique_ptr<SdlWindow> window;
    Recorder recorder;
    SdlWindow::Hooks hooks;
    int quits = 0, pauses = 0, fullscreens = 0;
};

TEST_F(WindowKeys, EachPlayingKeyReachesTheKeyFeedAndOnlyTheArrowsAndTabRepeat) {
    const struct {
        SDL_Keycode sym;
        bool repeat;
        Uint16 mod;
        std::vector<Key> want;
    } cases[] = {
        {SDLK_1, false, KMOD_NONE, {Key::One}},      {SDLK_KP_1, false, KMOD_NONE, {Key::One}},
        {SDLK_2, false, KMOD_NONE, {Key::Two}},      {SDLK_KP_2, false, KMOD_NONE, {Key::Two}},
        {SDLK_3, false, KMOD_NONE, {Key::Three}},    {SDLK_KP_3, false, KMOD_NONE, {Key::Three}},
        {SDLK_LEFT, false, KMOD_NONE, {Key::Left}},  {SDLK_LEFT, true, KMOD_NONE, {Key::Left}},
        {SDLK_RIGHT, false, KMOD_NONE, {Key::Right}}, {SDLK_RIGHT, true, KMOD_NONE, {Key::Right}},
        {SDLK_SPACE, false, KMOD_NONE, {Key::Space}}, {SDLK_RETURN, false, KMOD_NONE, {Key::Enter}},
        {SDLK_KP_ENTER, false, KMOD_NONE, {Key::Enter}}, {SDLK_ESCAPE, false, KMOD_NONE, {Key::Escape}},
        // A held digit, Space or Escape is one press; the desktop's shortcuts are not the game's.
        {SDLK_1, true, KMOD_NONE, {}},               {SDLK_SPACE, true, KMOD_NONE, {}},
        {SDLK_ESCAPE, true, KMOD_NONE, {}},          {SDLK_1, false, KMOD_LCTRL, {}},
        {SDLK_RIGHT, false, KMOD_LALT, {}},          {SDLK_SPACE, false, KMOD_LGUI, {}},
        {SDLK_1, false, KMOD_LSHIFT, {Key::One}},    {SDLK_a, false, KMOD_NONE, {}},
        // Tab with Shift goes back; both repeat while held, walking the buttons.
        {SDLK_TAB, false, KMOD_NONE, {Key::Tab}},    {SDLK_TAB, true, KMOD_NONE, {Key::Tab}},
        {SDLK_TAB, false, KMOD_LSHIFT, {Key::BackTab}}, {SDLK_TAB, true, KMOD_RSHIFT, {Key::BackTab}},
        {SDLK_TAB, false, KMOD_LALT, {}},
    };
    for (const auto& c : cases) {
        recorder.keys.clear();
        PushKey(c.sym, c.repeat, c.mod);
        Pump();
        EXPECT_EQ(recorder.keys, c.want) << SDL_GetKeyName(c.sym) << (c.repeat ? " (repeat)" : "") << " mod " << c.mod;
    }
    EXPECT_EQ(quits + pauses + fullscreens, 0) << "no playing key quits, pauses or fills the screen";
}

TEST_F(WindowKeys, PAndF11AreTheWindowsOwnAndWhileHeldNoPlayingKeyOrFingerGoesIn) {
    PushKey(SDLK_p);
    PushKey(SDLK_p, true);
    PushKey(SDLK_F11);
    PushKey(SDLK_F11, true);
    Pump();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(fullscreens, 1);
    EXPECT_TRUE(recorder.keys.empty());

    window->SetHeld(true);
    PushKey(SDLK_2);
    PushKey(SDLK_SPACE);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 100;
    click.button.y = 100;
    SDL_PushEvent(&click);
    PushKey(SDLK_p);
    Pump();
    EXPECT_TRUE(recorder.keys.empty());
    EXPECT_EQ(recorder.downs, 0);
    EXPECT_EQ(pauses, 2) << "P still plays on";
    window->SetHeld(false);
    SDL_PushEvent(&click);
    Pump();
    EXPECT_EQ(recorder.downs, 1);
}

TEST_F(WindowKeys, TheCloseButtonAndTheQuitEventBothEndTheGame) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    Pump();
    EXPECT_EQ(quits, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Pump();
    EXPECT_EQ(quits, 2);
}

// The value of `key` in the [Desktop Entry] group of a launcher file.
std::string DesktopValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

TEST_F(WindowKeys, TheWindowsTitleAndClassAreTheLaunchersSoADockGroupsThem) {
    const std::string launcher = std::string(GRAINLINE_DESKTOP_DIR) + "/" + GRAINLINE_APP_ID + ".desktop";
    ASSERT_FALSE(DesktopValue(launcher, "Name").empty()) << launcher;
    EXPECT_EQ(window->Title(), DesktopValue(launcher, "Name"));
    // The class SDL gives the window on X11 and Wayland alike.
    const char* x11 = SDL_getenv("SDL_VIDEO_X11_WMCLASS");
    const char* wayland = SDL_getenv("SDL_VIDEO_WAYLAND_WMCLASS");
    ASSERT_TRUE(x11 && wayland);
    EXPECT_EQ(std::string(x11), DesktopValue(launcher, "StartupWMClass"));
    EXPECT_EQ(std::string(wayland), DesktopValue(launcher, "StartupWMClass"));
    EXPECT_EQ(DesktopValue(launcher, "Icon"), GRAINLINE_APP_ID);
}

// A data folder whose next start goes straight into play, the tutorial behind it.
void IntoPlayAtNextStart(const std::string& dataDir) {
    TestLog log;
    auto prefs = SqlitePreferenceStore::Open(dataDir, log);
    ASSERT_TRUE(prefs);
    prefs->SetInt("TutorialSeen", 1);
    prefs->SetInt("TutorialPassed", 1);
    prefs->SetInt("RestartFlag", 1);
    prefs->SetInt("Permission:android.permission.POST_NOTIFICATIONS", 1);
    prefs->Save();
}

std::vector<std::string> LogLines(const std::string& dataDir) {
    std::vector<std::string> lines;
    std::ifstream in(dataDir + "/log.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

long Index(const std::vector<std::string>& lines, const std::string& prefix) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
    return -1;
}

struct WindowPlay : ::testing::Test {
    void SetUp() override { UseDummyDrivers(); }
    void Open() {
        Options o;
        o.dataDir = data.Path();
        o.seed = 5;
        o.seedGiven = true;
        std::string error;
        int code = 0;
        game = WindowGame::Open(o, &error, &code);
        ASSERT_TRUE(game) << error;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(0));
    }
    // Frames a real thirtieth of a second apart, as the window runs them: the board moves on its
    // fixed steps of game time.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(game->Step(0));
            SDL_Delay(33);
        }
    }
    long long Frame() { return game->Session().GetEngine().GameClock().FrameCount(); }
    PixelBoard& Board() { return *FindBoard(game->Session().GetEngine()); }

    TempDir data;
    std::unique_ptr<WindowGame> game;
};

// The window draws through the frame's draw list and shows a frame only when something changed.
TEST_F(WindowPlay, AStillMenuIsNotDrawnAgainAndAChangeIs) {
    Open();
    // The menu's entrance plays, then it rests.
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(game->Step(0));
    const long long rested = game->Window().Presented();
    EXPECT_GT(rested, 0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(game->Step(0));
    EXPECT_EQ(game->Window().Presented(), rested) << "a menu at rest was drawn again";
    // Something on the screen changes: that frame is drawn.
    Engine& engine = game->Session().GetEngine();
    engine.SetColorBlindLook(!engine.ColorBlindLook());
    ASSERT_TRUE(game->Step(0));
    EXPECT_EQ(game->Window().Presented(), rested + 1);
    // The window uncovered or resized is drawn again even when the scene is still.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    ASSERT_TRUE(game->Step(0));
    EXPECT_EQ(game->Window().Presented(), rested + 2);
    game->Finish();
}


TEST_F(WindowPlay, KeysPlayThroughTheWindowIntoTheBoard) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Play(40);
    PushKey(SDLK_2);
    Play(3);
    EXPECT_EQ(PixelBoardAccess::shapeHolderIndex(Board()), 1);
    for (int i = 0; i < 6; ++i) PushKey(SDLK_RIGHT, i > 0);
    Play(1);
    PushKey(SDLK_SPACE);
    Play(3);
    EXPECT_FALSE(PixelBoardAccess::shapePixelsList(Board())->empty()) << "the shape falls";
}

TEST_F(WindowPlay, WhileAShapeIsDraggedTheWaitBetweenFramesDrawsItWhereTheFingerIsNow) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Play(40);
    Engine& engine = game->Session().GetEngine();
    const Camera& camera = *engine.MainCamera();
    const auto seconds = [] { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); };
    engine.Input().Down(0, camera.WorldToScreen({2.105f, -0.775f}));
    Play(3);
    engine.Input().Move(0, camera.WorldToScreen({1.0f, 0.5f}));
    Play(3);
    ASSERT_TRUE(engine.FollowingDrag());
    const long long frame = Frame();
    // The finger held still: the wait draws nothing new.
    long long presented = game->Window().Presented();
    ASSERT_TRUE(game->WaitUntil(seconds() + 0.03));
    EXPECT_EQ(game->Window().Presented(), presented);
    // It moves: the wait draws it there, though no frame of the game runs.
    engine.Input().Move(0, camera.WorldToScreen({2.5f, 0.5f}));
    ASSERT_TRUE(game->WaitUntil(seconds() + 0.03));
    EXPECT_EQ(Frame(), frame);
    EXPECT_EQ(game->Window().Presented(), presented + 1);
    engine.Input().Up(0, camera.WorldToScreen({2.5f, 0.5f}));
    Play(3);
    EXPECT_FALSE(engine.FollowingDrag());
}

// With no GPU the window paints its own pixels as the screenshot paints a picture: the same
// pixels for the same scene, and a frame where only grains changed painted only around them.
TEST_F(WindowPlay, WithNoGpuTheWindowShowsTheScreenshotsPixelsAndPaintsAChangedGrainAlone) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Play(40);
    Engine& engine = game->Session().GetEngine();
    ASSERT_GT(LaySand(Board(), 30, [](int r, int c) { return (c / 12 + r / 9) % 7; }), 0);
    SdlWindow& window = game->Window();
    window.Present(engine);
    const SDL_Surface* pixels = window.SoftwarePixels();
    ASSERT_NE(pixels, nullptr) << "the dummy display has no GPU renderer";
    std::string error;
    auto shot = OffscreenView::Create(pixels->w, pixels->h, &error);
    ASSERT_TRUE(shot) << error;
    const auto differing = [&] {
        shot->Renderer().Invalidate();
        shot->Draw(engine, window.GameWidth(), window.GameHeight());
        int n = 0;
        for (int y = 0; y < pixels->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(pixels->pixels) +
                                                                     static_cast<std::ptrdiff_t>(y) * pixels->pitch);
            for (int x = 0; x < pixels->w; ++x) n += (row[x] & 0xFFFFFFu) != shot->PixelAt(x, y);
        }
        return n;
    };
    EXPECT_EQ(differing(), 0);

    Board().CellGrid().Grains()[12][30]->GetComponent<SpriteView>()->SetColor(Color(0.1f, 0.2f, 0.9f));
    const long long presented = window.Presented();
    window.Present(engine);
    EXPECT_EQ(window.Presented(), presented + 1);
    const auto box = window.Scene().LastPainted();
    EXPECT_GT(box.x1, box.x0);
    EXPECT_GT(box.y1, box.y0);
    EXPECT_LT(static_cast<long long>(box.x1 - box.x0) * (box.y1 - box.y0), static_cast<long long>(pixels->w) * pixels->h / 100);
    EXPECT_EQ(differing(), 0);
    game->Finish();
}

TEST_F(WindowPlay, EveryStartsGamesAreRecordedInTheDataFolderInShortLinesThatReplay) {
    Open();
    ASSERT_TRUE(PressButton(game->Session(), "PlayButtonPressed", nullptr));
    Play(45);
    game->Finish();
    const auto lines = LogLines(data.Path());
    ASSERT_GE(Index(lines, "Recording this start's games to " + data.Path() + "/replays/game-"), 0) << "the log says where";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(data.Path() + "/replays")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // A frame's real length, to the millisecond: {"step":{"seconds":0.033}}.
    std::ifstream in(files.front());
    int steps = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"step\":", 0) == 0) {
            ++steps;
            EXPECT_LE(line.size(), 27u) << line;
        }
    EXPECT_GT(steps, 40);
    TempDir fresh;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + fresh.Path() + " --script " + files.front().string(), &out), 0) << out;
    // The stored preferences alike, but for the texts of the local time: the window read the
    // system's clock, the replay its virtual one, which agree to a second.
    const auto prefs = [](const std::string& dir) {
        std::string text;
        RunGrainline("prefs --data-dir " + dir, &text);
        const JsonParseResult parsed = ParseJson(text);
        JsonValue kept = JsonValue::MakeObject();
        for (const auto& [key, value] : parsed.value.Members())
            if (key != "LastAdTime" && key != "StatsBestScoreWhen") kept.Set(key, value);
        return WriteJson(kept);
    };
    EXPECT_EQ(prefs(data.Path()), prefs(fresh.Path()));
}

TEST_F(WindowPlay, PPausesTheGameWhichSavesAndNoFrameRunsUntilPAgain) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Steps(30);
    PushKey(SDLK_p);
    ASSERT_TRUE(game->Step(0));
    EXPECT_TRUE(game->Held());
    const long long frozen = Frame();
    Steps(10);
    EXPECT_EQ(Frame(), frozen);
    const auto& log = game->Session().GetEngine().Logs();
    EXPECT_TRUE(log.Contains("Paused (P plays on)"));
    EXPECT_TRUE(log.Contains("Ad service: application paused")) << "the game was told as when minimised";
    EXPECT_TRUE(std::filesystem::exists(data / "gamedata.json")) << "a pause saves the game";

    PushKey(SDLK_p);
    Steps(5);
    EXPECT_FALSE(game->Held());
    EXPECT_GT(Frame(), frozen);
    EXPECT_TRUE(log.Contains("Ad service: application resumed"));
}

TEST_F(WindowPlay, F11AndTheSettingsSwitchFillTheScreenAndTheNextStartOpensTheSameWay) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Steps(30);
    ASSERT_FALSE(game->Fullscreen());
    PushKey(SDLK_F11);
    Steps(1);
    EXPECT_TRUE(game->Fullscreen());
    EXPECT_EQ(game->Session().Prefs().GetInt("FullscreenToggle"), 1);

    // The settings' switch shows the window as it is, and changes it.
    std::string why;
    ASSERT_TRUE(PressButton(game->Session(), "EnableSettingScreen", &why)) << why;
    Steps(20);
    Scene& scene = game->Session().GetEngine();
    ASSERT_NE(scene.Find("FullscreenRow"), nullptr);
    EXPECT_FALSE(IsShown(scene, "FullscreenOffIcon"));
    ASSERT_TRUE(PressButton(game->Session(), "ToggleFullscreen", &why)) << why;
    EXPECT_FALSE(game->Fullscreen());
    EXPECT_TRUE(IsShown(scene, "FullscreenOffIcon"));
    EXPECT_EQ(game->Session().Prefs().GetInt("FullscreenToggle"), 0);
    PushKey(SDLK_F11);  // while the screen is open: its switch follows
    Steps(2);
    EXPECT_TRUE(game->Fullscreen());
    EXPECT_FALSE(IsShown(scene, "FullscreenOffIcon"));
    game.reset();

    Open();
    EXPECT_TRUE(game->Fullscreen()) << "kept for the next start";
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST_F(WindowPlay, SigtermEndsItWithTheGameSavedTheWritesDoneAndTheLogsLastLineWritten) {
    IntoPlayAtNextStart(data.Path());
    Open();
    Steps(40);
    const int savesBefore = Count(LogLines(data.Path()), "Data saved to ");
    // Another copy of the game holds the preferences' file: the quit neither waits for it nor fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::raise(SIGTERM);  // SDL turns it into its quit event
    EXPECT_FALSE(game->Step(0));
    game->Finish();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const auto lines = LogLines(data.Path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Window closed") << "the log's last line is on the disk";
    EXPECT_EQ(Count(lines, "Data saved to "), savesBefore + 1) << "the quit saved the game";
    EXPECT_NE(ReadBytes(data / "gamedata.json").find("\"score\""), std::string::npos);
    EXPECT_EQ(Count(lines, "Error: "), 0) << lines[static_cast<std::size_t>(std::max(0L, Index(lines, "Error: ")))];
}

// The real program in a window, ended by SIGTERM in the middle of play as a session manager ends
// it. How long that takes is measured by the window benchmark (bench/bench_window.cpp).
TEST(WindowProcess, SigtermInPlayExitsCleanlyWithTheGameSavedAndTheLogFlushed) {
    TempDir data;
    IntoPlayAtNextStart(data.Path());
    // Everything the child needs is made before the fork: after it, only calls safe there.
    std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string binary = GRAINLINE_BINARY, dataFlag = "--data-dir", dir = data.Path();
    std::vector<char*> argv{binary.data(), dataFlag.data(), dir.data(), nullptr};
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Until the board has started (its first save comes with the start of play).
    bool playing = false;
    for (int i = 0; i < 600 && !playing; ++i) {
        const auto lines = LogLines(data.Path());
        playing = Index(lines, "Vibration service initialised") >= 0;
        if (!playing) usleep(20000);
    }
    ASSERT_TRUE(playing) << "the game never got into play";
    usleep(300000);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const auto lines = LogLines(data.Path());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Window closed");
    const long saved = Index(lines, "Data saved to ");
    EXPECT_GE(saved, 0);
    EXPECT_NE(ReadBytes(data / "gamedata.json").find("\"score\""), std::string::npos);
}

}  // namespace
