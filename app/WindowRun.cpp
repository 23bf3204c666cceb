#include "app/WindowRun.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "Scripts/PrefKeys.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/ReplayPlayer.h"
#include "app/Script.h"
#include "app/SessionInput.h"
#include "backends/sdl/SdlMixer.h"
#include "backends/sdl/SdlWindow.h"
#include "engine/FixedScreen.h"
#include "platform/Preferences.h"
#include "scene/Pictures.h"
#include "services/SystemDateTime.h"

#ifndef GRAINLINE_APP_ID
#define GRAINLINE_APP_ID "grainline"
#endif

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
constexpr int kIconPixels = 128;
constexpr const char* kFullscreenKey = prefkeys::kFullscreenToggle;

unsigned long long ClockSeed() {
    return static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<unsigned long long>(SDL_GetPerformanceCounter());
}

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

std::unique_ptr<WindowGame> WindowGame::Open(const Options& o, std::string* error, int* exitCode) {
    std::unique_ptr<WindowGame> game(new WindowGame());
    SdlWindow::Failure failure = SdlWindow::Failure::None;
    game->window_ = SdlWindow::Open("Grainline", GRAINLINE_APP_ID, kWindowWidth, kWindowHeight, error, &failure);
    if (!game->window_) {
        if (exitCode) *exitCode = failure == SdlWindow::Failure::Other ? 1 : 2;
        return nullptr;
    }
    SdlWindow& window = *game->window_;
    window.SetIcon(*pictures::AppIcon(kIconPixels));

    // The mixer outlives the session: the scene's sources stop their voices as they go.
    game->mixer_ = std::make_unique<SdlMixer>();
    game->screen_ = std::make_unique<FixedScreen>(window.GameWidth(), window.GameHeight());
    SessionConfig config;
    config.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    // A new deal at every launch unless a seed is asked for; the log names it, so a game can be replayed.
    config.seed = o.seedGiven ? o.seed : ClockSeed();
    config.headless = false;
    config.launchExtras = o.launchExtras;
    config.screen = game->screen_.get();
    config.audio = game->mixer_.get();
    config.desktop = game.get();
    config.echoLog = true;
    config.recordGames = true;
    game->session_ = GameSession::Create(config, error);
    if (!game->session_) {
        // Started from a launcher, nobody reads standard error: the player is told on screen.
        const std::string text = "Grainline cannot start: " + *error;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Grainline", text.c_str(), nullptr);
        if (exitCode) *exitCode = 1;
        game->finished_ = true;
        return nullptr;
    }
    Engine& engine = game->session_->GetEngine();
    game->mixer_->SetLog(&engine.Logs());
    engine.Logs().Info(std::string("Window ") + std::to_string(window.GameWidth()) + "x" +
                       std::to_string(window.GameHeight()) + " pixels, renderer " + window.RendererName());
    engine.Logs().Info("Shapes dealt from seed " + std::to_string(config.seed) + " (--seed " +
                       std::to_string(config.seed) + " deals them again)");
    if (game->session_->Prefs().GetInt(kFullscreenKey) == 1) {
        std::string why;
        if (!window.SetFullscreen(true, &why)) engine.Logs().Warning("Full screen failed: " + why);
    }
    GameSession& session = *game->session_;
    engine.SetRenderer([&window, &session](const Engine& e) {
        int fromLayer = 0;
        if (const Engine* played = session.PlaybackShown(&fromLayer)) window.PresentOver(*played, e, fromLayer);
        else window.Present(e);
    });
    if (!o.record.empty()) {
        ReplayHeader header;
        header.version = std::string(BuildVersion());
        header.seed = config.seed;
        header.screenWidth = window.GameWidth();
        header.screenHeight = window.GameHeight();
        header.wallclock = SystemDateTime().Format(SystemDateTime().Now());
        header.playerPrompts = game->session_->PlayerPrompts();
        game->recorder_ = std::make_unique<ReplayRecorder>();
        if (!game->recorder_->Open(o.record, header, error)) {
            if (exitCode) *exitCode = 1;
            game->recorder_.reset();
            game->Finish();
            return nullptr;
        }
        game->session_->SetRecorder(game->recorder_.get());
        game->recorder_->StartingState(*game->session_);
        engine.Logs().Info("Recording this run's input to " + o.record);
    }
    game->session_->LoadScene();
    if (!o.replayFile.empty()) {
        // Opened over the main menu as "Watch best game" opens the best one; Leave returns to the menu.
        game->session_->Player()->SetFile(o.replayFile);
        game->session_->RunFrame(kHeadlessFrameSeconds);
        std::string why;
        if (!PressButton(*game->session_, "WatchBestGame", &why)) engine.Logs().Warning("The replay cannot be opened: " + why);
    }
    game->last_ = Now();
    return game;
}

WindowGame::~WindowGame() { Finish(); }

SdlWindow::Hooks WindowGame::MakeHooks() {
    SdlWindow::Hooks hooks;
    hooks.pause = [this](bool gone) {
        away_ = gone;
        TellPause();
    };
    hooks.focus = [this](bool focused) { session_->Focus(focused); };
    hooks.quit = [this] { running_ = false; };
    hooks.togglePause = [this] { TogglePause(); };
    hooks.toggleFullscreen = [this] { SetFullscreen(!Fullscreen()); };
    return hooks;
}

bool WindowGame::WaitUntil(double seconds) {
    Engine& engine = session_->GetEngine();
    const SdlWindow::Hooks hooks = MakeHooks();
    for (double now = Now(); running_ && now < seconds; now = Now()) {
        const int ms = static_cast<int>((seconds - now) * 1000.0);
        if (ms <= 0) break;
        // While a finger drags a shape, the window draws at the display's rate between the game's
        // frames, the shape where the finger is now (a frame that shows nothing new is not drawn).
        const bool following = engine.FollowingDrag() && !held_ && !window_->Minimised();
        window_->PumpEvents(engine.Input(), engine.Keys(), hooks, following ? std::min(ms, window_->DisplayPeriodMs()) : ms);
        if (following && running_) engine.DrawBetweenSteps();
    }
    return running_;
}

bool WindowGame::Step(int idleWaitMs) {
    if (!running_) return false;
    Engine& engine = session_->GetEngine();
    const SdlWindow::Hooks hooks = MakeHooks();

    if (window_->Minimised() || held_) {
        // Nothing moves: sleep on the event queue instead of running frames, showing the paused
        // card over the last frame while the window is in sight.
        window_->PumpEvents(engine.Input(), engine.Keys(), hooks, idleWaitMs);
        if (running_ && held_ && !window_->Minimised()) window_->Present(engine);
        last_ = Now();
        return running_;
    }
    window_->PumpEvents(engine.Input(), engine.Keys(), hooks);
    if (!running_) return false;
    if (held_) return true;  // P came with this pump: the frame it would have run waits
    const double now = Now();
    // The real gap goes in as it was, to the millisecond (what is left over goes to the next
    // frame, so the game's clock keeps the real one): the engine decides how much of a stall
    // counts, and the recording of the frame is a short line.
    const double gap = now - last_ + carried_;
    const double seconds = std::round(gap * 1000.0) / 1000.0;
    carried_ = gap - seconds;
    session_->RunFrame(seconds);
    last_ = now;
    return running_;
}

void WindowGame::TogglePause() {
    held_ = !held_;
    window_->SetHeld(held_);
    session_->GetEngine().Logs().Info(held_ ? "Paused (P plays on)" : "Playing on");
    TellPause();
    // The time spent paused is no frame's: play goes on from where it stopped.
    last_ = Now();
    if (held_ && !window_->Minimised()) window_->Present(session_->GetEngine());
}

void WindowGame::TellPause() {
    if ((held_ || away_) == paused_) return;
    paused_ = held_ || away_;
    session_->Pause(paused_);
}

bool WindowGame::Fullscreen() const { return window_->Fullscreen(); }

void WindowGame::SetFullscreen(bool on) {
    Logger& log = session_->GetEngine().Logs();
    std::string why;
    if (!window_->SetFullscreen(on, &why)) log.Warning(std::string(on ? "Full screen failed: " : "Leaving full screen failed: ") + why);
    session_->Prefs().SetInt(kFullscreenKey, window_->Fullscreen() ? 1 : 0);
    log.Info(window_->Fullscreen() ? "Window: full screen" : "Window: in a window");
}

void WindowGame::Finish() {
    if (finished_) return;
    finished_ = true;
    running_ = false;
    if (!session_) return;
    // What the player sees and hears goes first; the saving after it takes what the disk takes.
    window_->Hide();
    mixer_->Silence();
    session_->Quit();
    session_->GetEngine().Logs().Info("Window closed");
    session_->SetRecorder(nullptr);
    session_.reset();
    if (recorder_ && !recorder_->Finish(&recordingError_)) recordingFailed_ = true;
}

bool WindowGame::RecordingFinished(std::string* error) const {
    if (recordingFailed_ && error) *error = recordingError_;
    return !recordingFailed_;
}

int RunWindowMode(const Options& o) {
    std::string error;
    if (!o.replayFile.empty()) {
        // Refused before a window opens: a replay of another version would show another game.
        const ScriptReadResult read = ReadScriptFile(o.replayFile);
        std::string why = read.ok ? "" : read.error;
        if (read.ok) {
            const auto header = read.script.lines.empty() ? std::nullopt : ReadReplayHeader(read.script.lines.front().command, &why);
            if (!header && why.empty()) why = o.replayFile + " is not a Grainline replay (its first line names none)";
            if (header) why = ReplayVersionProblem(*header);
        }
        if (!why.empty()) {
            std::cerr << "grainline: " << why << "\n";
            return 2;
        }
    }
    int exitCode = 1;
    auto game = WindowGame::Open(o, &error, &exitCode);
    if (!game) {
        std::cerr << "grainline: " << error << "\n";
        return exitCode;
    }
    double deadline = Now();
    while (game->Step()) {
        const int fps = game->Session().GetEngine().GameClock().TargetFrameRate();
        const double period = 1.0 / static_cast<double>(fps > 0 ? fps : 60);
        deadline += period;
        const double after = Now();
        if (deadline < after - period) deadline = after;  // fell behind, or paused: start counting afresh
        if (!game->WaitUntil(deadline)) break;
    }
    game->Finish();
    if (!game->RecordingFinished(&error)) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    return 0;
}
