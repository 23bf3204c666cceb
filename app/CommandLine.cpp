/*
 * Turns the argument list into an Options value, or into one error text for the usage message. A
 * first word may choose the mode; after it a single loop reads the flags, and two small helpers
 * take a flag's value by moving the loop's own index. The first error ends the parse. Rules that
 * join several flags are checked after the loop, since flags may come in any order.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <climits>
#include <cstdlib>

#include "app/Script.h"
#include "services/DateText.h"

namespace {
// The whole text must be the number: "12x" stops at the x, so p is not the end and the answer is
// false, as it is for an empty text, a leading space or a plus sign. `out` may have changed even
// then (to 12 here), so callers must look at the result first.
bool ParseNumber(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && p == end;
}
}  // namespace

std::string UsageText() {
    return "usage:\n"
           "  grainline [--data-dir DIR] [--seed N] [--record FILE]\n"
           "                                                  play in a window (the same N deals the same shapes)\n"
           "  grainline --headless --data-dir DIR [options]   play with no window on a virtual clock\n"
           "  grainline prefs --data-dir DIR                  print the stored preferences as JSON\n"
           "  grainline replay FILE [--data-dir DIR]          watch a recorded game in a window\n"
           "headless options:\n"
           "  --seed N  --frames N  --script FILE  --dump FILE  --screenshot FILE.png\n"
           "  --screen WxH  --wallclock \"YYYY-MM-DD HH:MM:SS\"  --launch-extra KEY=VALUE\n"
           "  --bot  --games N  --max-frames N  --check-invariants  --game-times\n"
           "  --record FILE (also in a window): write the run's input as a replay, a script that plays it again\n";
}

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the directory the program was started in.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/grainline";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/grainline";
    return "./grainline-data";
}

// `args` starts after the program's name. `prefs` and `replay` are known only as the first word;
// further on they end as unknown options.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    std::size_t i = 0;
    if (!args.empty() && args[0] == "prefs") {
        o.mode = Options::Mode::Prefs;
        i = 1;
    } else if (!args.empty() && args[0] == "replay") {
        // A leading dash means the file name was left out: `replay --seed 5` is refused here
        // instead of looking for a file called "--seed".
        if (args.size() < 2 || args[1].empty() || args[1][0] == '-') return {std::nullopt, "replay needs a replay file"};
        o.replayFile = args[1];
        i = 2;
    }
    // Returns the error text, empty on success. It leaves `i` on the value, so the loop's own ++i
    // steps to the next flag. The next argument is taken as it is, even one that starts with a
    // dash.
    auto value = [&](const std::string& flag, std::string& out) -> std::string {
        if (i + 1 >= args.size()) return flag + " needs a value";
        out = args[++i];
        return {};
    };
    // Both bounds are allowed values. `--games 0` answers "--games needs a whole number of at
    // least 1, not '0'"; the upper bound is named only when the caller gave one. The echoed text
    // is cut to 40 characters to keep the message short.
    auto number = [&](const std::string& flag, long long& out, long long min, long long max = LLONG_MAX) -> std::string {
        std::string text;
        if (auto e = value(flag, text); !e.empty()) return e;
        if (!ParseNumber(text, out) || out < min || out > max)
            return flag + " needs a whole number " +
                   (max == LLONG_MAX ? "of at least " + std::to_string(min) : "from " + std::to_string(min) + " to " + std::to_string(max)) +
                   ", not '" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
        return {};
    };
    // Only remembered during the loop, because `--headless` may stand after the option that needs
    // it.
    bool headlessOnly = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string err;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::Help;
            // Returns at once, so later arguments and the checks below the loop cannot turn a
            // request for help into an error. A wrong argument before it has already ended the
            // parse.
            return {o, {}};
        } else if (a == "--headless" && o.mode != Options::Mode::Prefs) {
            // After `prefs` this branch is passed over, and the flag ends as an unknown option.
            o.mode = Options::Mode::Headless;
        } else if (a == "--data-dir") {
            err = value(a, o.dataDir);
            // Empty stands for "not given" in Options, so an empty value given on purpose must be
            // refused here.
            if (err.empty() && o.dataDir.empty()) err = "--data-dir needs a folder";
        } else if (a == "--seed") {
            // Also in a window: the same seed deals the same shapes, for repeatable play. Every seed
            // the window picks for itself can be given back here, the whole unsigned 64-bit range.
            std::string text;
            err = value(a, text);
            const char* end = text.data() + text.size();
            // Read straight into the unsigned seed, since ParseNumber's signed type would end at
            // half the range. A minus sign fails too. When the value is missing, err is already
            // set and the next check keeps that message.
            auto [p, ec] = std::from_chars(text.data(), end, o.seed);
            if (err.empty() && (text.empty() || ec != std::errc{} || p != end))
                err = "--seed needs a whole number from 0 to 18446744073709551615, not '" +
                      (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
            o.seedGiven = true;
        } else if (a == "--frames") {
            err = number(a, o.frames, 0, kMaxScriptFrames);
            headlessOnly = true;
        } else if (a == "--script") {
            err = value(a, o.script);
            headlessOnly = true;
        } else if (a == "--dump") {
            err = value(a, o.dump);
            headlessOnly = true;
        } else if (a == "--screenshot") {
            err = value(a, o.screenshot);
            headlessOnly = true;
        } else if (a == "--screen") {
            std::string text;
            err = value(a, text);
            const auto x = text.find('x');
            long long w = 0, h = 0;
            // The test for a missing x comes first, so substr is reached only with a real
            // position. "1080x1920" gives 1080 and 1920; in "1080x1920x2" the second part is
            // "1920x2", which is no number.
            if (err.empty() && (x == std::string::npos || !ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h) ||
                                w < 16 || h < 16 || w > 16384 || h > 16384))
                err = "--screen needs WIDTHxHEIGHT in pixels (16 to 16384), not '" + text + "'";
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
            o.screenGiven = true;
            headlessOnly = true;
        } else if (a == "--wallclock") {
            err = value(a, o.wallclock);
            if (err.empty() && !ParseDateTime(o.wallclock)) err = "--wallclock needs \"YYYY-MM-DD HH:MM:SS\", not '" + o.wallclock + "'";
            o.wallclockGiven = true;
            headlessOnly = true;
        } else if (a == "--launch-extra") {
            std::string text;
            err = value(a, text);
            // Splits at the first equals sign, so the value may hold more of them: "a=b=c" stores
            // "b=c" under "a". An empty value is accepted, an empty key is not, and a repeated key
            // keeps its last value.
            const auto eq = text.find('=');
            if (err.empty() && (eq == std::string::npos || eq == 0)) err = "--launch-extra needs KEY=VALUE, not '" + text + "'";
            if (err.empty()) o.launchExtras[text.substr(0, eq)] = text.substr(eq + 1);
            headlessOnly = true;
        } else if (a == "--record") {
            err = value(a, o.record);
            if (err.empty() && o.record.empty()) err = "--record needs a file name";
        } else if (a == "--bot") {
            o.bot = true;
            headlessOnly = true;
        } else if (a == "--games") {
            err = number(a, n, 1);
            // Larger counts are lowered to a million, not refused, which also keeps the cast to
            // int in range.
            o.games = static_cast<int>(n > 1000000 ? 1000000 : n);
            headlessOnly = true;
        } else if (a == "--check-invariants") {
            o.checkInvariants = true;
            headlessOnly = true;
        } else if (a == "--game-times") {
            o.gameTimes = true;
            headlessOnly = true;
        } else if (a == "--max-frames") {
            err = number(a, o.maxFrames, 1);
            headlessOnly = true;
        } else {
            err = "unknown option '" + a + "'";
        }
        // Options filled so far are dropped with the error, so a half-read value never reaches the
        // caller.
        if (!err.empty()) return {std::nullopt, err};
    }
    // Neither prefs nor headless falls back to a default folder; each must be told which one to
    // use.
    if (o.mode == Options::Mode::Prefs && o.dataDir.empty()) return {std::nullopt, "prefs needs --data-dir DIR"};
    if (o.mode == Options::Mode::Headless && o.dataDir.empty()) return {std::nullopt, "--headless needs --data-dir DIR"};
    if (o.mode != Options::Mode::Headless && headlessOnly) return {std::nullopt, "that option needs --headless"};
    if (!o.replayFile.empty() && o.mode != Options::Mode::Window) return {std::nullopt, "replay plays in a window, not with --headless"};
    return {o, {}};
}
