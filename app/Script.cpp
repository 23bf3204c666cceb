/*
 * Reads a script of one JSON object per line into numbered commands, and tells which command a
 * line holds. Parsing checks only the JSON; a line's meaning is settled later through its name.
 */
#include "app/Script.h"

#include <array>
#include <fstream>
#include <sstream>

namespace {
// The array's size is written out, so adding a name means raising the count too.
constexpr std::array<std::string_view, 23> kCommands = {
    "frames", "seconds", "until", "touch", "drag", "press", "app", "pref", "network", "wallclock", "dump", "screenshot",
    "ads", "ad", "push", "permission", "prompt", "dependencies", "review", "replay", "step", "savedGame", "key"};

bool IsBlank(std::string_view line) {
    // A carriage return counts as blank, so empty lines in a CRLF file are skipped.
    for (char ch : line)
        if (ch != ' ' && ch != '\t' && ch != '\r') return false;
    return true;
}
}  // namespace

ScriptReadResult ParseScript(std::string_view text) {
    ScriptReadResult result;
    int lineNumber = 0;
    std::size_t pos = 0;
    // `<=` lets empty text, or the end after a final newline, pass once as a blank line.
    while (pos <= text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Blank lines are counted too, so that an error names the line an editor shows.
        ++lineNumber;
        if (!IsBlank(line)) {
            JsonParseResult parsed = ParseJson(line);
            if (!parsed.ok) {
                result.error = "script line " + std::to_string(lineNumber) + ": not valid JSON: " + parsed.error;
                return result;
            }
            result.script.lines.push_back({lineNumber, std::move(parsed.value)});
        }
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    result.ok = true;
    return result;
}

ScriptReadResult ReadScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScriptReadResult r;
        r.error = "script line 0: cannot read " + path;
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str());
}

std::string CommandName(const JsonValue& command) {
    if (!command.IsObject()) return "";
    std::string found;
    for (const auto& [key, value] : command.Members()) {
        for (std::string_view name : kCommands) {
            if (key != name) continue;
            // Two different commands in one object give "?", as in {"press": "a", "frames": 3}.
            // Keys that are no command are passed over, and an object without one gives "".
            if (!found.empty() && found != key) return "?";
            found = key;
        }
    }
    return found;
}

bool CommandRunsFrames(const std::string& name) {
    // Names match whole: "ad" runs a frame, "ads" does not.
    return name == "frames" || name == "seconds" || name == "until" || name == "drag" || name == "press" || name == "ad" ||
           name == "step";
}
