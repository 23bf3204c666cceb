// The browser build's entry: the page's JavaScript starts a session and then drives it, frame by
// frame. There is no main(); these functions are the module's exports.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "Scripts/PrefKeys.h"
#include "app/GameRecordings.h"
#include "app/GameSession.h"
#include "app/ReplayPlayer.h"
#include "backends/web/WebAudio.h"
#include "backends/web/WebCanvas.h"
#include "backends/web/WebHost.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/SessionInput.h"
#include "app/StateDump.h"
#include "engine/Engine.h"
#include "engine/TouchFeed.h"
#include "engine/Button.h"
#include "platform/Json.h"
#include "platform/Preferences.h"
#include "services/StoredPermissions.h"

namespace {

// Where the page mounts the lasting store.
constexpr const char* kDataDir = "/data";

std::unique_ptr<GameSession> g_session;
std::string g_dump;
std::string g_why;
WebCanvas g_canvas;
WebAudio g_audio;  // outlives the sessions: their sources stop their voices as they go

}  // namespace

extern "C" {

// Starts the game. With `virtualTime` set, the session is the headless one (the virtual wall clock
// and a network that is always there), so that a scripted run gives the same dump as the headless
// build; `script` (JSON lines, may be empty) runs first on 1/30 s frames. With `recordGames` set (or
// without `virtualTime`) every game is recorded into the folder's replays/. Returns the number of
// script lines that could not be carried out, or -1 when the game could not start (the reason is
// on the error stream).
EMSCRIPTEN_KEEPALIVE int grainline_start(double seed, int virtualTime, const char* script, int recordGames) {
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
    config.audio = &g_audio;
    config.vibrate = [](int milliseconds) { grainline_vibrate(milliseconds); };
    config.devicePermissionPrompt = true;  // the browser's own, asked by the page at a tap
    // Every game played for real is kept for "Watch best game"; a test's scripted one when it asks.
    config.recordGames = virtualTime == 0 || recordGames != 0;
    std::string error;
    g_session = GameSession::Create(config, &error);
    if (!g_session) {
        std::cerr << "grainline: " << error << "\n";
        return -1;
    }
    g_audio.SetLog(&g_session->GetEngine().Logs());
    // The page's own controls come after the game's buttons: Tab past the last leaves for them.
    g_session->GetEngine().Keyboard().Focus().SetLeavesAtEnds(true);
    // A device set to reduce motion starts the game with its switch on; the player can turn it off.
    if (PreferenceStore* prefs = g_session->GetEngine().GetServices().prefs;
        prefs && !prefs->HasKey(prefkeys::kReduceMotionToggle) && grainline_prefers_reduced_motion())
        prefs->SetInt(prefkeys::kReduceMotionToggle, 1);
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

// A key going down (engine/KeyFeed.h's names: "1", "left", "tab", "shift+tab", ...). Returns 1 when
// the game took it; 0 for a name it does not know, and for a Tab that left the game's buttons (past
// the last, or with none to take the focus), which the page then leaves to the browser.
EMSCRIPTEN_KEEPALIVE int grainline_key(const char* name) {
    if (!g_session || !name) return 0;
    const std::optional<Key> key = KeyNamed(name);
    if (!key) return 0;
    Engine& engine = g_session->GetEngine();
    engine.Keys().Press(*key);
    if (*key == Key::Tab || *key == Key::BackTab) return engine.Keyboard().Focus().Focused() ? 1 : 0;
    return 1;
}

// The keyboard came into the game from the page (the canvas focused by Tab, or by Shift+Tab when
// `backwards`), and left it (the page's own control took the focus).
EMSCRIPTEN_KEEPALIVE void grainline_key_enter(int backwards) {
    if (g_session) g_session->GetEngine().Keyboard().Focus().Enter(backwards != 0);
}
EMSCRIPTEN_KEEPALIVE void grainline_key_leave() {
    if (g_session) g_session->GetEngine().Keyboard().Focus().Leave();
}

// The handler of the button with the keyboard's focus, "" for none (for the page's tests).
EMSCRIPTEN_KEEPALIVE const char* grainline_key_focus() {
    static std::string handler;
    const ButtonFocus* focus = g_session ? &g_session->GetEngine().Keyboard().Focus() : nullptr;
    handler = focus && focus->Focused() ? focus->FocusedHandler() : std::string();
    return handler.c_str();
}

EMSCRIPTEN_KEEPALIVE void grainline_quit() {
    if (g_session) g_session->Quit();
}

// Builds the drawing commands of the scene as it stands for an output of width × height pixels
// (the canvas's device pixels); returns how many numbers they take (see WebCanvas.h), or -1 when
// the scene shows just what the last commands drew and `force` is 0 (the page then draws nothing).
EMSCRIPTEN_KEEPALIVE int grainline_draw(int width, int height, int force) {
    if (!g_session || width <= 0 || height <= 0) return 0;
    // A played-back game shows under the overlays of the screen that steers it, as one frame.
    static DrawList over;
    static const DrawList* drawn = nullptr;
    int fromLayer = 0;
    const DrawList* list = nullptr;
    if (const Engine* played = g_session->PlaybackShown(&fromLayer)) {
        over.BuildOver(played->BuildDrawList(), g_session->GetEngine(), fromLayer);
        list = &over;
    } else {
        list = &g_session->GetEngine().BuildDrawList();
    }
    if (list == drawn && !list->Changed() && force == 0) return -1;
    drawn = list;
    const Screen& screen = g_session->GetScreen();
    g_canvas.Build(*list, screen.Width(), screen.Height(), width, height);
    return static_cast<int>(g_canvas.Commands().size());
}
// 1 while a finger drags something: the page then draws at the display's rate, between the game's
// frames too, so that what the finger holds follows it.
EMSCRIPTEN_KEEPALIVE int grainline_following() { return g_session && g_session->GetEngine().FollowingDrag() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE const std::uint32_t* grainline_cell_pixels() { return g_canvas.CellPixels(); }
EMSCRIPTEN_KEEPALIVE const float* grainline_draw_commands() { return g_canvas.Commands().data(); }
EMSCRIPTEN_KEEPALIVE const char* grainline_draw_texts() { return g_canvas.Texts().data(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* grainline_picture_pixels(int id) { return g_canvas.PicturePixels(id); }

// Lets sound start: browsers allow it only inside a touch or click.
EMSCRIPTEN_KEEPALIVE void grainline_sound_resume() { grainline_audio_resume(); }

// What the page's audio has done, as JSON: {"state", "started", "playing"}; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_sound_state() {
    char* text = grainline_audio_state();
    g_why = text ? text : "null";
    std::free(text);
    return g_why.c_str();
}

// Copies the data folder (the log and analytics lines too) to the lasting store now.
EMSCRIPTEN_KEEPALIVE void grainline_flush() { grainline_storage_flush(); }

// The game's target frame rate, which the page paces its frames to.
EMSCRIPTEN_KEEPALIVE int grainline_frame_rate() {
    const int fps = g_session ? g_session->GetEngine().GameClock().TargetFrameRate() : 0;
    return fps > 0 ? fps : 30;
}

// A finger event in game-screen pixels (y down): kind 0 down, 1 move, 2 up, 3 cancel. The mouse is
// finger 0. It reaches the engine as the window's do, through its touch feed, and is taken at the
// start of the next frame.
EMSCRIPTEN_KEEPALIVE void grainline_touch(int kind, int finger, double x, double y) {
    if (!g_session) return;
    TouchFeed& feed = g_session->Touches();
    const Vector2 p{static_cast<float>(x), static_cast<float>(y)};
    switch (kind) {
        case 0: feed.Down(finger, p); break;
        case 1: feed.Move(finger, p); break;
        case 2: feed.Up(finger, p); break;
        case 3: feed.Cancel(finger); break;
        default: break;  // not a finger event
    }
}

// Presses the shown button bound to `handler` as a script's `press` does (it runs one 1/30 s
// frame). "" when it was pressed, else why not; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_press(const char* handler) {
    g_why.clear();
    if (!g_session) g_why = "the game has not started";
    else if (!PressButton(*g_session, handler ? handler : "", &g_why) && g_why.empty()) g_why = "not pressed";
    return g_why.c_str();
}

// The handler of the shown button a tap at a game-screen point (pixels, y down) would press, through
// the same hit-test as the fingers; "" for none. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_button_at(double x, double y) {
    g_why.clear();
    if (g_session)
        if (const Button* b = g_session->GetEngine().Buttons().ButtonAt({static_cast<float>(x), static_cast<float>(y)}))
            g_why = b->handler;
    return g_why.c_str();
}

// The permission the game waits to be answered for ("" for none): the page asks the browser's own
// prompt for it at a tap, and gives the answer back (1 granted) to grainline_permission_answer.
EMSCRIPTEN_KEEPALIVE const char* grainline_permission_pending() {
    g_why = g_session ? g_session->Permissions().PendingPrompt() : "";
    return g_why.c_str();
}
EMSCRIPTEN_KEEPALIVE void grainline_permission_answer(int granted) {
    if (g_session) g_session->AnswerDevicePrompt(granted != 0);
}

// The preference store as one JSON object, as `grainline prefs` prints it; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_prefs() {
    JsonValue out = JsonValue::MakeObject();
    if (g_session)
        for (const auto& [key, value] : g_session->Prefs().All()) {
            if (const int* i = std::get_if<int>(&value)) out.Set(key, JsonValue(*i));
            else out.Set(key, JsonValue(std::get<std::string>(value)));
        }
    g_why = WriteJson(out);
    return g_why.c_str();
}

// Where a world point is on the game's screen, in game pixels: "[x,y]"; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_world_to_screen(double x, double y) {
    g_why = "null";
    if (g_session) {
        const Vector2 p = WorldToScreen(g_session->GetEngine(), {static_cast<float>(x), static_cast<float>(y)});
        JsonValue pair = JsonValue::MakeArray();
        pair.Push(JsonValue(static_cast<double>(p.x)));
        pair.Push(JsonValue(static_cast<double>(p.y)));
        g_why = WriteJson(pair);
    }
    return g_why.c_str();
}

// The best recorded game's file in the module's folder, everything recorded so far in it, for the
// page to offer as a download; "" when there is none. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_best_replay_path() {
    g_why.clear();
    if (!g_session) return g_why.c_str();
    if (GameRecordings* recordings = g_session->Recordings()) recordings->Recorder().Sync();
    if (const auto best = GameRecordings::ReadBest(g_session->Files()))
        g_why = GameRecordings::Folder(g_session->DataDir()) + "/" + best->file;
    return g_why.c_str();
}

// Watches the replay at `path` (a file the page wrote into the module's memory) whole, as "Watch best
// game" watches the best one; the menu or the game-over screen must be showing. "" when it plays,
// else why not (a replay of another version names both). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_watch_file(const char* path) {
    g_why.clear();
    if (!g_session || !g_session->Player()) {
        g_why = "the game has not started";
        return g_why.c_str();
    }
    ReplayPlayer& player = *g_session->Player();
    player.SetFile(path ? path : "");
    if (!PressButton(*g_session, "WatchBestGame", &g_why)) {
        player.SetFile({});
        if (g_why.empty()) g_why = "a replay opens from the menu or the game-over screen";
    } else if (player.GetState() == GamePlayback::State::Idle) {
        g_why = player.Problem();
    }
    return g_why.c_str();
}

// Whether a player can see each of the scene objects named in `names` (separated by commas), as the
// dump's "active" has it: one '1' or '0' each, in order. The page asks this once a second about a
// few screens; the whole dump, with the board in it, would cost it a millisecond each time.
EMSCRIPTEN_KEEPALIVE const char* grainline_shown(const char* names) {
    g_why.clear();
    if (!g_session || !names) return g_why.c_str();
    const Engine& engine = g_session->GetEngine();
    const std::string_view all(names);
    for (std::size_t at = 0; at <= all.size();) {
        const std::size_t end = std::min(all.find(',', at), all.size());
        const SceneObject* o = engine.Find(all.substr(at, end - at));
        g_why += o && ShownToPlayer(*o, engine.GetScreen()) ? '1' : '0';
        at = end + 1;
    }
    return g_why.c_str();
}

// The state dump of the headless build, as one line of JSON; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* grainline_dump() {
    if (!g_session) return "null";
    g_dump = StateDumpText(g_session->GetEngine());
    if (!g_dump.empty() && g_dump.back() == '\n') g_dump.pop_back();
    return g_dump.c_str();
}

}  // extern "C"
