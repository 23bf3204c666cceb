// The browser build's entry: the page's JavaScript starts a session and then drives it, frame by
// frame. There is no main(); these functions are the module's exports.
#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/StateDump.h"

namespace {

// Where the page mounts the lasting store.
constexpr const char* kDataDir = "/data";

std::unique_ptr<GameSession> g_session;
std::string g_dump;

}  // namespace

extern "C" {

// Starts the game. With `virtualTime` set, the session is the headless one (the virtual wall clock
// and a network that is always there), so that a scripted run gives the same dump as the headless
// build; `script` (JSON lines, may be empty) runs first on 1/30 s frames. Returns the number of
// script lines that could not be carried out, or -1 when the game could not start (the reason is
// on the error stream).
EMSCRIPTEN_KEEPALIVE int grainline_start(double seed, int virtualTime, const char* script) {
    g_session.reset();
    Script parsed;
    if (script && *script) {
        ScriptReadResult read = ParseScript(script);
        if (!read.ok) {
            std::cerr << read.error << "\n";
            return -1;
        }
        parsed = std::move(read.script);
        // The page has no files to give a tester: it shows its dump and its canvas instead.
        std::erase_if(parsed.lines, [](const ScriptLine& line) {
            const std::string name = CommandName(line.command);
            return name == "dump" || name == "screenshot";
        });
    }
    SessionConfig config;
    config.dataDir = kDataDir;
    config.seed = static_cast<unsigned long long>(seed);
    config.headless = virtualTime != 0;
    std::string error;
    g_session = GameSession::Create(config, &error);
    if (!g_session) {
        std::cerr << "grainline: " << error << "\n";
        return -1;
    }
    ScriptRunner runner(*g_session, std::cerr);
    runner.Run(parsed);
    return runner.ErrorCount();
}

// One frame of `seconds` of real time.
EMSCRIPTEN_KEEPALIVE void grainline_frame(double seconds) {
    if (g_session) g_session->RunFrame(seconds);
}

EMSCRIPTEN_KEEPALIVE void grainline_pause(int paused) {
    if (g_session) g_session->Pause(paused != 0);
}

EMSCRIPTEN_KEEPALIVE void grainline_focus(int focused) {
    if (g_session) g_session->Focus(focused != 0);
}

EMSCRIPTEN_KEEPALIVE void grainline_quit() {
    if (g_session) g_session->Quit();
}

// The state dump of the headless build, as one line of JSON; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_dump() {
    if (!g_session) return "null";
    g_dump = StateDumpText(g_session->GetEngine());
    if (!g_dump.empty() && g_dump.back() == '\n') g_dump.pop_back();
    return g_dump.c_str();
}

}  // extern "C"
