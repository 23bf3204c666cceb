// Scripted sessions: JSON lines, one command per line, read whole before the first frame runs.
//
// Commands (each line one JSON object; blank lines are skipped):
//   {"frames": N}  {"seconds": S}  {"until": "idle" | {"active": NAME} | {"inactive": NAME}, "max": N}
//   {"touch": "down"|"move"|"stay"|"up"|"cancel", "id": K, "world": [X, Y]} (or "screen": [PX, PY])
//   {"drag": {"holder": I, "world": [X, Y]}}  {"press": HANDLER}
//   {"app": "pause"|"resume"|"focus"|"unfocus"|"quit"|"kill"}
//   {"pref": {"key": K, "int": V}} or {"pref": {"key": K, "string": V}}
//   {"network": true|false}  {"wallclock": S}  {"dump": FILE}  {"screenshot": FILE}
//   {"ads": {"interstitial": "fill"|"nofill", "rewarded": "fill"|"nofill", "showFails": B, "loadFrames": N}}
//   {"ad": "complete"|"close"}  {"push": {"from": S, "title": T, "body": B}}
//   {"permission": {"name": P, "answer": "grant"|"deny"}}  {"dependencies": "available"|STATUS}
//   {"review": {"request": "ok"|"error", "launch": "ok"|"error"}}
//   {"key": "1"|"2"|"3"|"left"|"right"|"space"|"enter"|"escape"|"tab"|"shift+tab"}: a key going down,
//   played by the engine's keyboard (engine/KeyboardPlay.h) at the next frame, which it does not run
// Replays (app/Replay.h) add two: a first line {"replay": {"version": V, "seed": "N", "screen": [W, H]}}
// and {"step": {"seconds": S, "presses": [HANDLER...], "ad": "complete"|"close", "taps": [[HANDLER...]...]}},
// one frame of S seconds with those presses, that ad finish and those key taps (each pressing the
// first of its handlers whose button a tap on its centre would press) queued for it (each member but
// seconds optional),
// and {"savedGame": TEXT | null}, before the first frame only: the data folder's saved game as the
// recorded run found it (null: none).
// `frames`, `until`'s `max` and the frames of `seconds` (S x 30) are at most kMaxScriptFrames.
// Reading only checks that every line is JSON; whether a command can be carried out is found out
// when it runs, so that one bad command costs that command and not the whole session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

// The most frames one command may run (over five weeks of play); more is refused.
inline constexpr long long kMaxScriptFrames = 100'000'000;

struct ScriptLine {
    int lineNumber = 0;  // 1-based, counting blank lines
    JsonValue command;
};

struct Script {
    std::vector<ScriptLine> lines;
};

struct ScriptReadResult {
    bool ok = false;
    Script script;
    std::string error;  // "script line N: REASON" when !ok
};

ScriptReadResult ParseScript(std::string_view text);
// Reads and parses a script file; a file that cannot be read is an error on line 0.
ScriptReadResult ReadScriptFile(const std::string& path);

// The command word of a line: the one member that names a command, "" when there is none, and
// "?" when there are several.
std::string CommandName(const JsonValue& command);
// Whether the command runs frames (the leading `pref` commands are stored before the scene loads).
bool CommandRunsFrames(const std::string& name);
