/*
 * Picks a run mode from the parsed command line and carries it out, its result being the process's
 * exit code. A headless run reads its script first, because a replay's header may fill in the
 * seed, screen and clock the session is then created with. The bot or the script drives that
 * session, while a recorder, if one was asked for, keeps its input. The state dump and the final
 * screenshot come last, so they show the game as the run left it.
 */
#include "app/Run.h"

#include <cstdio>
#include <iostream>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/Screenshot.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/StateDump.h"
#include "app/WindowRun.h"
#include "platform/Json.h"
#include "platform/Preferences.h"
#include "services/SqlitePreferenceStore.h"

namespace {

int Usage(const std::string& error) {
    std::cerr << "grainline: " << error << "\n" << UsageText();
    return 2;
}

int RunPrefs(const Options& o) {
    // Only reads: a missing folder or store is not made, a damaged store is not set aside.
    std::string error;
    std::string warning;
    const auto stored = SqlitePreferenceStore::ReadStored(o.dataDir, &error, &warning);
    if (!stored) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    // A warning can come with a successful read, so it goes to standard error and standard output
    // stays one JSON object for whatever parses it.
    if (!warning.empty()) std::cerr << "grainline: " << warning << "\n";
    JsonValue out = JsonValue::MakeObject();
    for (const auto& [key, value] : *stored) {
        // A value is taken as text whenever it is not an int. std::get throws on another
        // alternative, so a new stored type needs its own branch here.
        if (const int* i = std::get_if<int>(&value)) out.Set(key, JsonValue(*i));
        else out.Set(key, JsonValue(std::get<std::string>(value)));
    }
    std::cout << WriteJson(out) << "\n";
    return 0;
}

// A replay's header sets what the command line leaves out; what it sets otherwise must agree, or
// the replay would play another game. "" when it can be played.
std::string ApplyReplayHeader(const Script& script, Options& o) {
    if (script.lines.empty()) return {};
    std::string why;
    const auto header = ReadReplayHeader(script.lines.front().command, &why);
    // An ordinary script also ends up here, with `why` still empty, and so passes; only a
    // malformed header gives a reason.
    if (!header) return why;
    if (why = ReplayVersionProblem(*header); !why.empty()) return why;
    // With a header seed of 7, leaving the seed out plays 7, giving 7 passes, and giving 8 is
    // refused.
    if (!o.seedGiven) o.seed = header->seed;
    else if (o.seed != header->seed)
        return "this replay was recorded with --seed " + std::to_string(header->seed) + ", not " + std::to_string(o.seed);
    if (!o.screenGiven) {
        o.screenWidth = header->screenWidth;
        o.screenHeight = header->screenHeight;
    } else if (o.screenWidth != header->screenWidth || o.screenHeight != header->screenHeight) {
        return "this replay was recorded on a " + std::to_string(header->screenWidth) + "x" +
               std::to_string(header->screenHeight) + " screen, not " + std::to_string(o.screenWidth) + "x" +
               std::to_string(o.screenHeight);
    }
    if (!o.wallclockGiven && !header->wallclock.empty()) o.wallclock = header->wallclock;
    // Unlike the seed and screen, these are taken from the header whatever the options held
    // before.
    o.playerPrompts = header->playerPrompts;
    o.devicePrompts = header->devicePrompts;
    return {};
}

int RunHeadless(const Options& given) {
    Options o = given;
    // A script that is not JSON lines is refused before anything of the game runs.
    Script script;
    // Without a script file `script` stays empty, and the run is only the frames asked for, or the
    // bot's games.
    if (!o.script.empty()) {
        ScriptReadResult read = ReadScriptFile(o.script);
        if (!read.ok) {
            std::cerr << read.error << "\n";
            return 2;
        }
        script = std::move(read.script);
        if (std::string why = ApplyReplayHeader(script, o); !why.empty()) {
            std::cerr << "grainline: " << o.script << ": " << why << "\n";
            return 2;
        }
    }
    SessionConfig config;
    config.dataDir = o.dataDir;
    config.seed = o.seed;
    config.wallclock = o.wallclock;
    // Both kinds of recording had the player answering the store review, so either one turns
    // playerPrompts on; only the permission prompt needs the second flag.
    config.playerPrompts = o.playerPrompts || o.devicePrompts;
    config.devicePermissionPrompt = o.devicePrompts;
    config.launchExtras = o.launchExtras;
    // The game is laid out in its frame; the screenshots are of the whole screen asked for.
    const FrameSize frame = GameFrameFor(o.screenWidth, o.screenHeight);
    // Declared before the session and so destroyed after it, since the config carries only its
    // address.
    FixedScreen screen(frame.width, frame.height);
    config.screen = &screen;
    std::string error;
    auto session = GameSession::Create(config, &error);
    if (!session) {
        std::cerr << "grainline: " << error << "\n";
        return 1;
    }
    ReplayRecorder recorder;
    // The header is built from the options after a replay's own header was applied, so recording a
    // replay again keeps its seed, screen and clock.
    if (!o.record.empty()) {
        ReplayHeader header;
        header.version = std::string(BuildVersion());
        header.seed = o.seed;
        header.screenWidth = o.screenWidth;
        header.screenHeight = o.screenHeight;
        header.wallclock = o.wallclock;
        header.playerPrompts = o.playerPrompts;
        header.devicePrompts = o.devicePrompts;
        if (!recorder.Open(o.record, header, &error)) {
            std::cerr << "grainline: " << error << "\n";
            return 1;
        }
        session->SetRecorder(&recorder);
        // Must come before the bot or script runs, so that the starting preferences and saved game
        // stand ahead of the input that depends on them.
        recorder.StartingState(*session);
    }
    int exitCode = 0;
    if (o.bot) {
        BotOptions bot;
        bot.games = o.games;
        bot.maxFrames = o.maxFrames;
        bot.checkInvariants = o.checkInvariants;
        bot.gameTimes = o.gameTimes;
        exitCode = RunBot(*session, bot, std::cout, std::cerr);
    } else {
        ScriptRunner runner(*session, std::cerr);
        if (recorder.IsOpen()) runner.SetRecorder(&recorder);
        // The lambda holds references to the session and options, which both outlive the runner.
        // It reduces the result to true or false, so a missing font is told apart only by the text
        // in `why`.
        runner.SetScreenshotWriter([&session, &o](const std::string& path, std::string* why) {
            int fromLayer = 0;
            const Engine* played = session->PlaybackShown(&fromLayer);
            return WriteScreenshot(session->GetEngine(), session->GetScreen(), path, why, o.screenWidth, o.screenHeight, played,
                                   fromLayer) == 0;
        });
        runner.Run(script);
        // Script errors alone do not stop the run: the dump and screenshot are still made. A
        // refused script returns 2 at once, before either.
        if (runner.ErrorCount() > 0) exitCode = 1;
        if (runner.Refused()) return 2;
        // A script that quit by itself gets no further frames. Otherwise 30 in o.frames runs 30
        // more and a negative count runs none, and then the session is quit here.
        if (!runner.QuitDone()) {
            session->RunFrames(o.frames < 0 ? 0 : o.frames);
            session->Quit();
        }
    }
    session->SetRecorder(nullptr);
    // A recording cut at its size bound also counts as a failure here, so the exit code is 1 even
    // when the game itself ran well.
    if (!recorder.Finish(&error)) {
        std::cerr << "grainline: " << error << "\n";
        exitCode = 1;
    }
    if (!o.dump.empty() && !WriteStateDump(session->GetEngine(), o.dump, &error)) {
        std::cerr << "grainline: " << error << "\n";
        exitCode = 1;
    }
    if (!o.screenshot.empty()) {
        int fromLayer = 0;
        const Engine* played = session->PlaybackShown(&fromLayer);
        const int written = WriteScreenshot(session->GetEngine(), session->GetScreen(), o.screenshot, &error, o.screenWidth,
                                            o.screenHeight, played, fromLayer);
        // The screenshot's own code replaces an earlier one: a run with script errors (1) and no
        // usable font (2) exits with 2.
        if (written != 0) {
            std::cerr << "grainline: " << error << "\n";
            return written;
        }
    }
    return exitCode;
}

int RunWindow(const Options& o) { return RunWindowMode(o); }

}  // namespace

int RunGrainline(const std::vector<std::string>& args) {
    ParseOutcome parsed = ParseCommandLine(args);
    if (!parsed.options) return Usage(parsed.error);
    // `o` refers into `parsed`, which therefore has to live until the chosen mode returns.
    const Options& o = *parsed.options;
    switch (o.mode) {
        case Options::Mode::Help: std::cout << UsageText(); return 0;
        case Options::Mode::Prefs: return RunPrefs(o);
        case Options::Mode::Headless: return RunHeadless(o);
        case Options::Mode::Window: return RunWindow(o);
    }
    return 2;
}
