// Runs a scripted session on a game session: the leading `pref` commands before the scene loads,
// then every command in order. A command that cannot be carried out writes
// "script line N: REASON" to the error stream and the session goes on.
#pragma once

#include <functional>
#include <iosfwd>
#include <set>
#include <string>

#include "app/Script.h"

class GameSession;
class JsonValue;
class ReplayRecorder;

class ScriptRunner {
public:
    // Writes a screenshot of the last frame to a file; false with the reason when it cannot.
    using ScreenshotWriter = std::function<bool(const std::string& path, std::string* error)>;
    // Ends the process at once with this exit code (the `kill` command).
    using Killer = std::function<void(int exitCode)>;

    ScriptRunner(GameSession& session, std::ostream& errors);

    void SetScreenshotWriter(ScreenshotWriter writer) { screenshot_ = std::move(writer); }
    void SetKiller(Killer killer) { kill_ = std::move(killer); }
    // Writes the commands that reach the game without a frame (prefs, service answers, a kill) to
    // `recorder`; the frames' input is written by the session itself.
    void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }

    // Loads the scene (after the leading prefs) and runs the script. Returns after the last
    // command, or after `{"app": "quit"}`, whose quit callbacks have then run.
    void Run(const Script& script);
    // Run in two parts, for a player that goes through a script at its own pace: Begin refuses a
    // replay of another build (false) or stores the leading prefs and saved game and loads the
    // scene; then RunLine carries out line `index`, each in order (the leading ones it skips).
    bool Begin(const Script& script);
    void RunLine(const Script& script, std::size_t index);

    int ErrorCount() const { return errors_; }
    bool QuitDone() const { return quit_; }
    // Whether the script was a replay this build cannot play (nothing of it ran).
    bool Refused() const { return refused_; }

private:
    // Carries out one command; "" when it was done, or why it could not be.
    std::string Execute(const std::string& name, const JsonValue& command);
    std::string Pref(const JsonValue& command);
    std::string Until(const JsonValue& command);
    std::string TouchCommand(const JsonValue& command);
    std::string Drag(const JsonValue& command);
    std::string App(const JsonValue& command);
    std::string AdsAnswers(const JsonValue& command);
    std::string AdCommand(const JsonValue& command);
    std::string PushCommand(const JsonValue& command);
    std::string PermissionCommand(const JsonValue& command);
    std::string PromptCommand(const JsonValue& command);
    std::string DependenciesCommand(const JsonValue& command);
    std::string ReviewCommand(const JsonValue& command);
    std::string Step(const JsonValue& command);
    std::string SavedGame(const JsonValue& command);
    void Fail(int lineNumber, const std::string& reason);
    int FreeFinger() const;

    GameSession& session_;
    std::ostream& err_;
    ScreenshotWriter screenshot_;
    Killer kill_;
    ReplayRecorder* recorder_ = nullptr;
    bool replay_ = false;   // a replay: touches go in exactly as recorded
    bool refused_ = false;
    std::size_t firstFrames_ = 0;  // the index of the first line that runs frames
    std::set<int> down_;  // fingers the script holds down
    int errors_ = 0;
    bool quit_ = false;
};
