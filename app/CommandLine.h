// The command line of grainline:
//   grainline [--data-dir DIR] [--seed N] [--record FILE]   the game in a window
//   grainline --headless --data-dir DIR [options]   the same game, no window, virtual clock
//   grainline prefs --data-dir DIR                  print the preference store as one JSON object
//   grainline replay FILE [--data-dir DIR]          watch a recorded game in a window
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct Options {
    enum class Mode { Window, Headless, Prefs, Help };
    Mode mode = Mode::Window;
    std::string dataDir;             // empty: the user's data folder (window mode only)
    unsigned long long seed = 1;     // headless default; a window without --seed seeds from the clock
    bool seedGiven = false;
    long long frames = -1;           // -1: not given
    std::string script;
    std::string dump;
    std::string screenshot;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool screenGiven = false;
    std::string wallclock = "2026-01-01 12:00:00";
    bool wallclockGiven = false;
    std::string record;              // write the run's input to this file as a replay
    std::string replayFile;          // `grainline replay FILE`: watch this replay in the window
    bool playerPrompts = false;      // from a replay's header: its prompts wait for the player's taps
    bool devicePrompts = false;      // from a replay's header: its permission prompt waits for `prompt` lines
    std::map<std::string, std::string> launchExtras;
    bool bot = false;
    int games = 1;
    long long maxFrames = -1;
    bool checkInvariants = false;
    bool gameTimes = false;
};

struct ParseOutcome {
    std::optional<Options> options;  // empty when the line is wrong
    std::string error;               // why, for the usage message
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
// The data folder a window run uses without --data-dir: $XDG_DATA_HOME/grainline or ~/.local/share/grainline.
std::string DefaultDataDir();
