#include "app/WindowRun.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "backends/sdl/SdlMixer.h"
#include "backends/sdl/SdlWindow.h"

namespace {

constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;
// A frame longer than this (a stall, a debugger) counts as this long, so play does not jump.
constexpr double kLongestFrame = 0.25;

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
    config.seed = o.seed;
    config.headless = false;
    config.launchExtras = o.launchExtras;
    config.screen = &screen;
    config.audio = &mixer;
    config.echoLog = true;
    auto session = GameSession::Create(config, &error);
    if (!session) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    Engine& engine = session->GetEngine();
    mixer.SetLog(&engine.Logs());
    engine.Logs().Info(std::string("Window ") + std::to_string(window->GameWidth()) + "x" +
                       std::to_string(window->GameHeight()) + " pixels, renderer " + window->RendererName());
    engine.SetRenderer([&window](const Engine& e) { window->Present(e); });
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
        session->RunFrame(std::clamp(now - last, 0.0, kLongestFrame));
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
    session.reset();
    return 0;
}
