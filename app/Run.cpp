#include "app/Run.h"

#include <cstdio>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "platform/Json.h"
#include "platform/Preferences.h"
#include "services/LocalDataFolder.h"
#include "services/SqlitePreferenceStore.h"

namespace {

int Usage(const std::string& error) {
    std::cerr << "grainline: " << error << "\n" << UsageText();
    return 2;
}

int RunPrefs(const Options& o) {
    std::string error;
    if (!LocalDataFolder::Prepare(o.dataDir, &error)) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    MemoryLog log;
    auto prefs = SqlitePreferenceStore::Open(o.dataDir, log, &error);
    if (!prefs) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    for (const auto& e : log.Entries()) std::cerr << e.text << "\n";
    JsonValue out = JsonValue::MakeObject();
    for (const auto& [key, value] : prefs->All()) {
        if (const int* i = std::get_if<int>(&value)) out.Set(key, JsonValue(*i));
        else out.Set(key, JsonValue(std::get<std::string>(value)));
    }
    std::cout << WriteJson(out) << "\n";
    return 0;
}

int RunHeadless(const Options& o) {
    SessionConfig config;
    config.dataDir = o.dataDir;
    config.seed = o.seed;
    config.wallclock = o.wallclock;
    config.launchExtras = o.launchExtras;
    FixedScreen screen(o.screenWidth, o.screenHeight);
    config.screen = &screen;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    session->LoadScene();
    session->RunFrames(o.frames < 0 ? 0 : o.frames);
    session->Quit();
    if (!o.screenshot.empty()) {
        const int written = WriteScreenshot(session->GetEngine(), session->GetScreen(), o.screenshot, &error);
        if (written != 0) {
            std::cerr << "grainline: " << error << "\n";
            return written;
        }
    }
    return 0;
}

int RunWindow(const Options& o) { return RunWindowMode(o); }

}  // namespace

int RunGrainline(const std::vector<std::string>& args) {
    ParseOutcome parsed = ParseCommandLine(args);
    if (!parsed.options) return Usage(parsed.error);
    const Options& o = *parsed.options;
    switch (o.mode) {
        case Options::Mode::Help: std::cout << UsageText(); return 0;
        case Options::Mode::Prefs: return RunPrefs(o);
        case Options::Mode::Headless: return RunHeadless(o);
        case Options::Mode::Window: return RunWindow(o);
    }
    return 2;
}
