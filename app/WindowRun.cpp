#include "app/WindowRun.h"

#include <SDL.h>

#include <chrono>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "backends/sdl/SdlMixer.h"
#include "backends/sdl/SdlWindow.h"
#include "services/SystemDateTime.h"

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

unsigned long long ClockSeed() {
    return static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<unsigned long long>(SDL_GetPerformanceCounter());
}

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

}  // namespace

int RunWindowMode(const Options& o) {
    std::string error;
    SdlWindow::Failure failure = SdlWindow::Failure::None;
    auto window = SdlWindow::Open("Grainline", kWindowWidth, kWindowHeight, &error, &failure);
    if (!window) {
        std::cerr << "grainline: " << error << "\n";
        return failure == SdlWindow::Failure::Other ? 1 : 2;
    }

    // The mixer outlives the session: the scene's sources stop their voices as they go.
    SdlMixer mixer;
    FixedScreen screen(window->GameWidth(), window->GameHeight());
    SessionConfig config;
    config.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    // A new deal at every launch unless a seed is asked for; the log names it, so a game can be replayed.
    config.seed = o.seedGiven ? o.seed : ClockSeed();
    config.headless = false;
    config.launchExtras = o.launchExtras;
    config.screen = &screen;
    config.audio = &mixer;
    config.echoLog = true;
    auto session = GameSession::Create(config, &error);
    if (!session) {
        std::cerr << "grainline: " << error << "\n";
        // Started from a launcher, nobody reads standard error: the player is told on screen.
        const std::string text = "Grainline cannot start: " + error;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Grainline", text.c_str(), nullptr);
        return 1;
    }
    Engine& engine = session->GetEngine();
    mixer.SetLog(&engine.Logs());
    engine.Logs().Info(std::string("Window ") + std::to_string(window->GameWidth()) + "x" +
                       std::to_string(window->GameHeight()) + " pixels, renderer " + window->RendererName());
    engine.Logs().Info("Shapes dealt from seed " + std::to_string(config.seed) + " (--seed " +
                       std::to_string(config.seed) + " deals them again)");
    engine.SetRenderer([&window](const Engine& e) { window->Present(e); });
    // Declared after the session, so that it goes first; it is unset below before then anyway.
    ReplayRecorder recorder;
    if (!o.record.empty()) {
        ReplayHeader header;
        header.version = std::string(BuildVersion());
        header.seed = config.seed;
        header.screenWidth = window->GameWidth();
        header.screenHeight = window->GameHeight();
        header.wallclock = SystemDateTime().Format(SystemDateTime().Now());
        if (!recorder.Open(o.record, header, &error)) {
            std::cerr << "grainline: " << error << "\n";
            return 1;
        }
        session->SetRecorder(&recorder);
        recorder.StartingState(*session);
        engine.Logs().Info("Recording this run's input to " + o.record);
    }
    session->LoadScene();

    bool running = true;
    SdlWindow::Hooks hooks;
    hooks.pause = [&](bool paused) { session->Pause(paused); };
    hooks.focus = [&](bool focused) { session->Focus(focused); };
    hooks.quit = [&] { running = false; };

    double last = Now();
    double deadline = last;
    while (running) {
        if (window->Minimised()) {
            // Nothing to show: sleep on the event queue instead of running frames.
            window->PumpEvents(engine.Input(), hooks, 100);
            last = Now();
            deadline = last;
            continue;
        }
        window->PumpEvents(engine.Input(), hooks);
        if (!running) break;
        const double now = Now();
        // The real gap goes in as it was: the engine decides how much of a stall counts.
        session->RunFrame(now - last);
        last = now;

        const int fps = engine.GameClock().TargetFrameRate();
        const double period = 1.0 / static_cast<double>(fps > 0 ? fps : 60);
        deadline += period;
        const double after = Now();
        if (deadline < after - period) deadline = after;  // fell behind: start counting afresh
        const double wait = deadline - after;
        if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    session->Quit();
    session->SetRecorder(nullptr);
    session.reset();
    if (!recorder.Finish(&error)) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    return 0;
}
