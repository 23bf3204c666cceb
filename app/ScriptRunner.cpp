/*
 * Plays a parsed script on a GameSession, turning each JSON command into calls on the session, its
 * engine and its services. Begin checks the first line for a replay header, stores the prefs and
 * saved game that come before the first frame, and loads the scene. RunLine then takes the lines
 * in index order and passes them to Execute, which picks the handler by the command's word. A
 * handler answers with an empty string when the command was done and with the reason otherwise,
 * which Begin or RunLine hands to Fail. Between lines the runner keeps the fingers held down, the
 * replay flag, the index of the first frame-running line, the error count and the quit flag.
 */
#include "app/ScriptRunner.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "Scripts/PixelBoard.h"
#include "Scripts/PushStatus.h"
#include "Scripts/SavedGameFile.h"
#include "app/GameSession.h"
#include "app/Replay.h"
#include "app/SessionInput.h"
#include "app/StateDump.h"
#include "platform/DataFolder.h"
#include "services/FixedReachability.h"
#include "services/LocalAdService.h"
#include "services/LocalPushService.h"
#include "services/LocalReviewService.h"
#include "services/StoredPermissions.h"
#include "services/VirtualDateTime.h"

namespace {

// A whole number, written as 3 or as 3.0; false for anything else.
bool WholeNumber(const JsonValue* v, long long min, long long& out) {
    // A missing member comes in as a null pointer, so callers can pass the result of Get straight
    // in.
    if (!v || !v->IsNumber()) return false;
    if (v->IsInt()) {
        out = v->AsInt();
    } else {
        const double d = v->AsDouble();
        // 9.0e15 lies just below 2^53 (about 9.007e15), up to which a double holds every whole
        // number exactly, so the cast neither overflows nor rounds. 3.0 gives 3; 3.5 fails the
        // floor test.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return false;
        out = static_cast<long long>(d);
    }
    // The minimum is tested last, so `out` may already hold the refused number when this is false.
    // Upper bounds are left to the callers.
    return out >= min;
}

// Takes an array of exactly two finite numbers and narrows them to float; `out` is untouched when
// it answers false.
bool Point(const JsonValue* v, Vector2& out) {
    if (!v || !v->IsArray() || v->Items().size() != 2) return false;
    const JsonValue& x = v->Items()[0];
    const JsonValue& y = v->Items()[1];
    if (!x.IsNumber() || !y.IsNumber() || !std::isfinite(x.AsDouble()) || !std::isfinite(y.AsDouble())) return false;
    out = {static_cast<float>(x.AsDouble()), static_cast<float>(y.AsDouble())};
    return true;
}

// The value as the script wrote it, cut short: a line of the error stream for a bad argument, not
// the argument itself, which may be megabytes long.
std::string Cut(const std::string& text, std::size_t kMaxEcho = 60) {
    if (text.size() <= kMaxEcho) return text;
    // text[end] can be read because the text is longer than the limit. With a limit of 60 and a
    // two-byte character at bytes 59 and 60, text[60] is a continuation byte, so `end` steps back
    // to 59 and the whole character is left out.
    std::size_t end = kMaxEcho;
    // Never split a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // The count is that of the whole text, not of the part shown, and the suffix comes on top of
    // the limit.
    return text.substr(0, end) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Written back as JSON, so the message also shows the type: the string "3" keeps its quotes and
// the number 3 has none.
std::string Describe(const JsonValue& v) { return Cut(WriteJson(v)); }

// Most frames one command may run: about five weeks of play at 30 frames a second. More is a
// mistake (or a script that would run for days), and is refused rather than started.
constexpr long long kMaxFrames = kMaxScriptFrames;

// std::_Exit runs no atexit handlers and no destructors, so whatever must reach a file or stream
// has to be written before this call, as App does.
void DefaultKill(int exitCode) { std::_Exit(exitCode); }

}  // namespace

// The session and the stream are kept by reference and must outlive the runner. Until SetKiller
// replaces it, a `kill` command really ends the process.
ScriptRunner::ScriptRunner(GameSession& session, std::ostream& errors)
    : session_(session), err_(errors), kill_(DefaultKill) {}

// Flushed line by line, so that a message is out even if a later command ends the process at once.
// The count also decides the exit code of `kill`.
void ScriptRunner::Fail(int lineNumber, const std::string& reason) {
    err_ << "script line " << lineNumber << ": " << reason << "\n";
    err_.flush();
    ++errors_;
}

// A refused replay runs no line at all. After a `quit` the loop stops, and the lines behind it are
// neither run nor reported.
void ScriptRunner::Run(const Script& script) {
    if (!Begin(script)) return;
    for (std::size_t i = 0; i < script.lines.size() && !quit_; ++i) RunLine(script, i);
}

bool ScriptRunner::Begin(const Script& script) {
    // A replay names the build that recorded it first; another build's is refused before it starts.
    if (!script.lines.empty()) {
        // Filled from two sources: what ReadReplayHeader reports about the line, and for a header
        // it could read, what ReplayVersionProblem finds. No header and no reason means an
        // ordinary script, which goes on with replay_ false.
        std::string why;
        const auto header = ReadReplayHeader(script.lines.front().command, &why);
        if (header) why = ReplayVersionProblem(*header);
        if (!why.empty()) {
            // Leaves before any pref or saved game is stored and before the scene loads, so a
            // refused replay changes nothing in the session. refused_ lets the caller tell this
            // from a script with a failed command.
            Fail(script.lines.front().lineNumber, why);
            refused_ = true;
            return false;
        }
        // TouchCommand reads this flag to queue touches without checking them against down_.
        replay_ = header.has_value();
    }
    // Stored before the scene loads, so that the game starts as a device with those values would.
    firstFrames_ = script.lines.size();
    // The index starts at the line count, so in a script with no frame-running command every pref
    // and savedGame line counts as leading.
    std::size_t& firstFrames = firstFrames_;
    for (std::size_t i = 0; i < script.lines.size(); ++i)
        if (CommandRunsFrames(CommandName(script.lines[i].command))) {
            firstFrames = i;
            break;
        }
    // Other leading commands are passed over here and run in their turn by RunLine, after the
    // scene has loaded. With the lines network, pref, frames the index is 2: the pref is stored
    // here first, then RunLine(0) sets the network and RunLine(1) skips the pref.
    for (std::size_t i = 0; i < firstFrames; ++i) {
        const ScriptLine& line = script.lines[i];
        const std::string name = CommandName(line.command);
        if (name != "pref" && name != "savedGame") continue;
        // A failed line is reported and left out of the recording; the rest of the leading lines
        // are still stored.
        if (std::string why = name == "pref" ? Pref(line.command) : SavedGame(line.command); !why.empty()) Fail(line.lineNumber, why);
        else if (recorder_) recorder_->Command(line.command);
    }
    // Has to follow the loop above: a pref or saved game stored after the load could come too late
    // for what the game reads as it starts.
    session_.LoadScene();
    return true;
}

// Needs a Begin that returned true and an index within the script. It takes the index and not the
// line because the place in the script decides what a pref, savedGame or replay line means.
void ScriptRunner::RunLine(const Script& script, std::size_t i) {
    const ScriptLine& line = script.lines[i];
    const std::string name = CommandName(line.command);
    // Begin has stored or reported these; running them again would repeat the write and count a
    // failure twice.
    if (i < firstFrames_ && (name == "pref" || name == "savedGame")) return;
    if (name == "savedGame") {
        Fail(line.lineNumber, "savedGame belongs before the first frame, where the game has not read its save yet");
        return;
    }
    if (name == "replay") {
        // `i` counts parsed lines, not lines of text, so blank lines above a header do no harm. A
        // header in its place was dealt with by Begin and needs nothing more.
        if (i != 0) Fail(line.lineNumber, "a replay header belongs on the first line");
        return;
    }
    // Recorded after it succeeded, so a refused command never enters the recording. `kill` is
    // missing from the list because App records it itself, before the process ends.
    if (std::string why = Execute(name, line.command); !why.empty()) {
        Fail(line.lineNumber, why);
    } else if (recorder_ && (name == "pref" || name == "network" || name == "wallclock" || name == "ads" || name == "push" ||
                             name == "permission" || name == "prompt" || name == "dependencies" || name == "review")) {
        recorder_->Command(line.command);
    }
}

std::string ScriptRunner::Execute(const std::string& name, const JsonValue& command) {
    if (!command.IsObject()) return "a command is a JSON object, not " + Describe(command);
    if (name == "?") return "more than one command on one line";
    if (name.empty())
        return command.Members().empty() ? "empty command" : "unknown command '" + Cut(command.Members().front().first) + "'";
    // Past the checks above, `name` is a member of the command, so `arg` is not null. The handlers
    // below count on the same when they fetch their own word and use it without a null test.
    const JsonValue* arg = command.Get(name);
    long long n = 0;

    if (name == "frames") {
        if (!WholeNumber(arg, 0, n) || n > kMaxFrames)
            return "frames needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", not " + Describe(*arg);
        session_.RunFrames(n);
        return {};
    }
    if (name == "seconds") {
        // Checked before the cast: a huge value has no integer frame count at all.
        if (!arg->IsNumber() || !std::isfinite(arg->AsDouble()) || arg->AsDouble() < 0.0 ||
            arg->AsDouble() > static_cast<double>(kMaxFrames) / 30.0)
            return "seconds needs a number from 0 to " + std::to_string(kMaxFrames / 30) + ", not " + Describe(*arg);
        // 30 x 0.1 is 3.0000000000000004 in doubles; a part in a billion of a frame is not a frame.
        const double frames = std::ceil(30.0 * arg->AsDouble() - 1e-9);
        // The ceiling turns a started frame into a whole one: 0.1 seconds gives 3 frames and 0.11
        // seconds (3.3 frames) gives 4. For 0 seconds the ceiling of -1e-9 is negative zero, which
        // casts to 0.
        session_.RunFrames(static_cast<long long>(frames < 0.0 ? 0.0 : frames));
        return {};
    }
    if (name == "until") return Until(command);
    if (name == "touch") return TouchCommand(command);
    if (name == "drag") return Drag(command);
    if (name == "press") {
        if (!arg->IsString()) return "press needs a handler name, not " + Describe(*arg);
        std::string why;
        // A press that works costs one frame. If the scene has not started, PressButton runs one
        // more frame first, and that one has run even when the button then turns out not to be
        // pressable.
        if (!PressButton(session_, arg->AsString(), &why)) return Cut(why, 200);
        return {};
    }
    if (name == "app") return App(command);
    if (name == "pref") return Pref(command);
    if (name == "network") {
        if (!arg->IsBool()) return "network needs true or false, not " + Describe(*arg);
        // The session answers with a null pointer when it has no network that can be set, so this
        // test must stay ahead of the call; the wall clock below follows the same pattern.
        if (!session_.FixedNetwork()) return "the network can be set only in a headless session";
        session_.FixedNetwork()->SetReachable(arg->AsBool());
        return {};
    }
    if (name == "wallclock") {
        if (!arg->IsNumber() || !std::isfinite(arg->AsDouble())) return "wallclock needs a number of seconds, not " + Describe(*arg);
        if (!session_.VirtualClock()) return "the wall clock can be moved only in a headless session";
        session_.VirtualClock()->Shift(arg->AsDouble());
        return {};
    }
    if (name == "dump") {
        if (!arg->IsString() || arg->AsString().empty()) return "dump needs a file name, not " + Describe(*arg);
        std::string error;
        if (!WriteStateDump(session_.GetEngine(), arg->AsString(), &error)) return Cut(error, 200);
        return {};
    }
    if (name == "screenshot") {
        if (!arg->IsString() || arg->AsString().empty()) return "screenshot needs a file name, not " + Describe(*arg);
        // An empty std::function throws when called, so a runner without a screenshot writer has
        // to answer here.
        if (!screenshot_) return "screenshots are not available in this build";
        std::string error;
        if (!screenshot_(arg->AsString(), &error)) return Cut(error, 200);
        return {};
    }
    if (name == "ads") return AdsAnswers(command);
    if (name == "ad") return AdCommand(command);
    if (name == "push") return PushCommand(command);
    if (name == "permission") return PermissionCommand(command);
    if (name == "prompt") return PromptCommand(command);
    if (name == "dependencies") return DependenciesCommand(command);
    if (name == "review") return ReviewCommand(command);
    if (name == "step") return Step(command);
    if (name == "key") {
        // What the key does is recorded as the touches and taps it makes, never as the key.
        const std::optional<Key> key = arg->IsString() ? KeyNamed(arg->AsString()) : std::nullopt;
        if (!key)
            return "key needs \"1\", \"2\", \"3\", \"left\", \"right\", \"space\", \"enter\", \"escape\", \"tab\" or "
                   "\"shift+tab\", not " + Describe(*arg);
        // Objects start in the scene's first frame, so a key given before it gets that frame
        // first, as a press does in PressButton. The key itself is queued without a frame of its
        // own.
        if (!session_.SceneStarted()) session_.RunFrames(1);
        session_.GetEngine().Keys().Press(*key);
        return {};
    }
    // Left for a command word that CommandName knows and no branch above takes. savedGame and
    // replay do not get here, since RunLine answers them first.
    return "unknown command '" + name + "'";
}

std::string ScriptRunner::AdsAnswers(const JsonValue& command) {
    const JsonValue* a = command.Get("ads");
    const char* usage = "ads needs {\"interstitial\": \"fill\"|\"nofill\", \"rewarded\": \"fill\"|\"nofill\", \"showFails\": BOOL, \"loadFrames\": N}";
    if (!a->IsObject() || a->Members().empty()) return usage;
    // Works on a copy of the current answers: members the command leaves out keep their value, and
    // a bad member returns before SetAnswers, so a command is applied whole or not at all.
    LocalAdService::Answers answers = session_.Ads().GetAnswers();
    for (const auto& [key, value] : a->Members()) {
        if (key == "interstitial" || key == "rewarded") {
            if (!value.IsString() || (value.AsString() != "fill" && value.AsString() != "nofill"))
                return "ads \"" + key + "\" needs \"fill\" or \"nofill\", not " + Describe(value);
            (key == "interstitial" ? answers.interstitialFill : answers.rewardedFill) = value.AsString() == "fill";
        } else if (key == "showFails") {
            if (!value.IsBool()) return "ads \"showFails\" needs true or false, not " + Describe(value);
            answers.showFails = value.AsBool();
        } else if (key == "loadFrames") {
            long long n = 0;
            // The upper bound also keeps the cast to int below within range.
            if (!WholeNumber(&value, 1, n) || n > 1000000) return "ads \"loadFrames\" needs a whole number from 1 to 1000000, not " + Describe(value);
            answers.loadFrames = static_cast<int>(n);
        } else {
            return std::string(usage) + "; unknown member \"" + key + "\"";
        }
    }
    session_.Ads().SetAnswers(answers);
    return {};
}

std::string ScriptRunner::AdCommand(const JsonValue& command) {
    const JsonValue* a = command.Get("ad");
    if (!a->IsString() || (a->AsString() != "complete" && a->AsString() != "close"))
        return "ad needs \"complete\" or \"close\", not " + Describe(*a);
    // Refused before anything is queued, and no frame runs. A `step` with an "ad" member queues
    // its finish without this test.
    if (!session_.Ads().IsShowing()) return "no ad is on screen";
    // As a tap on the placeholder's button: handled at the start of the next frame, which then runs.
    const bool complete = a->AsString() == "complete";
    session_.Ads().QueueFinish(complete);
    session_.RunFrame();
    return {};
}

std::string ScriptRunner::PushCommand(const JsonValue& command) {
    const JsonValue* p = command.Get("push");
    if (!p->IsObject()) return "push needs {\"from\": S, \"title\": T, \"body\": B}";
    PushMessage message;
    // Optional, so that a missing title differs from an empty one: {"from": "a", "title": ""}
    // carries a notification with two empty texts, while {"from": "a"} carries none.
    std::optional<std::string> title, body;
    for (const auto& [key, value] : p->Members()) {
        if (key != "from" && key != "title" && key != "body") return "push has no member \"" + key + "\" (from, title, body)";
        if (!value.IsString()) return "push \"" + key + "\" needs a string, not " + Describe(value);
        if (key == "from") message.from = value.AsString();
        else (key == "title" ? title : body) = value.AsString();
    }
    // Tests for the member and not for its text, so an empty sender is accepted.
    if (!p->Get("from")) return "push needs \"from\"";
    if (title || body) message.notification = PushNotificationPart{title.value_or(""), body.value_or("")};
    session_.Push().Deliver(message);
    return {};
}

std::string ScriptRunner::PermissionCommand(const JsonValue& command) {
    const JsonValue* p = command.Get("permission");
    // When the argument is no object both pointers stay null, so the one test below covers a wrong
    // type, a missing member and a bad value alike.
    const JsonValue* name = p->IsObject() ? p->Get("name") : nullptr;
    const JsonValue* answer = p->IsObject() ? p->Get("answer") : nullptr;
    if (!name || !name->IsString() || name->AsString().empty() || !answer || !answer->IsString() ||
        (answer->AsString() != "grant" && answer->AsString() != "deny"))
        return "permission needs {\"name\": P, \"answer\": \"grant\"|\"deny\"}";
    session_.Permissions().SetAnswer(name->AsString(), answer->AsString() == "grant");
    return {};
}

std::string ScriptRunner::PromptCommand(const JsonValue& command) {
    const JsonValue* p = command.Get("prompt");
    if (!p->IsString() || (p->AsString() != "grant" && p->AsString() != "deny"))
        return "prompt needs \"grant\" or \"deny\"";
    // The device's own prompt answered (a browser's run): nothing when none is waiting, as there.
    session_.Permissions().AnswerPrompt(p->AsString() == "grant");
    return {};
}

std::string ScriptRunner::DependenciesCommand(const JsonValue& command) {
    const JsonValue* d = command.Get("dependencies");
    if (d->IsString()) {
        const std::string wanted = d->AsString() == "available" ? "Available" : d->AsString();
        // Walks the enum by number, which relies on its values running from 0 to UnavailableOther
        // without a gap. A status added behind UnavailableOther would not be found unless this
        // bound moves with it.
        for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
            const auto status = static_cast<DependencyStatus>(i);
            if (wanted == DependencyStatusName(status)) {
                session_.Push().SetDependencyStatus(status);
                return {};
            }
        }
    }
    return "dependencies needs \"available\" or a status name (UnavailableDisabled, UnavailableInvalid, "
           "UnavailableMissing, UnavailablePermission, UnavailableUpdating, UnavailableUpdaterequired, "
           "UnavailableOther), not " + Describe(*d);
}

std::string ScriptRunner::ReviewCommand(const JsonValue& command) {
    const JsonValue* r = command.Get("review");
    const char* usage = "review needs {\"request\": \"ok\"|\"error\", \"launch\": \"ok\"|\"error\"}";
    if (!r->IsObject() || r->Members().empty()) return usage;
    // Checks all members before the second loop applies any, so that a bad "launch" does not leave
    // a new "request" answer behind.
    for (const auto& [key, value] : r->Members()) {
        if ((key != "request" && key != "launch") || !value.IsString() || (value.AsString() != "ok" && value.AsString() != "error"))
            return usage;
    }
    for (const auto& [key, value] : r->Members()) {
        // "ok" sets NoError and so takes back an error set by an earlier command. A member left
        // out keeps its present setting.
        const bool ok = value.AsString() == "ok";
        if (key == "request") session_.Review().SetRequestError(ok ? ReviewError::NoError : ReviewError::ErrorRequestingFlow);
        else session_.Review().SetLaunchError(ok ? ReviewError::NoError : ReviewError::ErrorLaunchingFlow);
    }
    return {};
}

// Called by Begin for the leading lines, before the scene exists, and by Execute for later ones,
// so it must not touch scene objects.
std::string ScriptRunner::Pref(const JsonValue& command) {
    const JsonValue* p = command.Get("pref");
    if (!p->IsObject()) return "pref needs {\"key\": K, \"int\": V} or {\"key\": K, \"string\": V}";
    const JsonValue* key = p->Get("key");
    if (!key || !key->IsString() || key->AsString().empty()) return "pref needs a \"key\" string";
    const JsonValue* i = p->Get("int");
    const JsonValue* s = p->Get("string");
    // The two sides are equal when both members are present or both are missing, and either case
    // is refused.
    if ((i != nullptr) == (s != nullptr)) return "pref needs one of \"int\" and \"string\"";
    if (i) {
        long long v = 0;
        // LLONG_MIN switches off the lower bound inside WholeNumber; the range is tested here
        // instead. 2147483647 passes and 2147483648 is refused, so the cast cannot change the
        // value.
        if (!WholeNumber(i, LLONG_MIN, v) || v < INT_MIN || v > INT_MAX) return "pref \"int\" needs a whole number that fits 32 bits";
        session_.Prefs().SetInt(key->AsString(), static_cast<int>(v));
    } else {
        if (!s->IsString()) return "pref \"string\" needs a string";
        session_.Prefs().SetString(key->AsString(), s->AsString());
    }
    return {};
}

std::string ScriptRunner::Until(const JsonValue& command) {
    const JsonValue* what = command.Get("until");
    long long max = 0;
    if (!WholeNumber(command.Get("max"), 0, max) || max > kMaxFrames)
        return "until needs \"max\": a whole number of frames from 0 to " + std::to_string(kMaxFrames);
    // The conditions below capture this reference; they do not outlive the call, so neither does
    // their hold on the scene.
    Scene& scene = session_.GetEngine();
    std::function<bool()> reached;
    std::string description;
    if (what->IsString() && what->AsString() == "idle") {
        // A board still hidden under the menu has not started: it is not idle, it is not in play.
        reached = [&scene] {
            // Looked up at each check and not kept, since a scene reload while waiting can put
            // another board in its place.
            PixelBoard* board = FindBoard(scene);
            return board && board->Object().ActiveInHierarchy() && BoardIsIdle(*board);
        };
        description = "the board is not idle (or not in play)";
    } else if (what->IsObject() && what->Members().size() == 1 &&
               (what->Get("active") || what->Get("inactive")) && what->Members().front().second.IsString()) {
        const bool wantActive = what->Get("active") != nullptr;
        const std::string objectName = what->Members().front().second.AsString();
        // The name must exist when the command starts, so that a misspelt one fails at once and
        // does not wait out `max`, or pass as inactive.
        if (!scene.Find(objectName)) return "no scene object is named '" + Cut(objectName) + "'";
        reached = [&scene, objectName, wantActive] {
            // An object that has vanished since counts as not shown: that satisfies "inactive" and
            // keeps "active" waiting.
            SceneObject* o = scene.Find(objectName);
            return (o && ShownToPlayer(*o, scene.GetScreen())) == wantActive;
        };
        description = objectName + (wantActive ? " is not active" : " is still active");
    } else {
        return "until needs \"idle\", {\"active\": NAME} or {\"inactive\": NAME}, not " + Describe(*what);
    }
    // At least one frame: the scene's objects start in the first frame after a load, so a state
    // seen before any frame ran (an empty board before its saved game loads) is no answer.
    long long ran = 0;
    // With max 0 one frame still runs. With max 3 the state is tested after frames 1 and 2 here,
    // and after frame 3 by the test below the loop.
    do {
        session_.RunFrame();
        ++ran;
    } while (ran < max && !reached());
    // The loop ends either on the state or on the limit, so the state is asked once more; no frame
    // has run in between to change it.
    if (!reached()) return description + " after " + std::to_string(ran) + " frames";
    return {};
}

// Queues the event and runs no frame, so the game sees nothing of it until a later command does.
// Several touches queued in a row therefore reach the same frame.
std::string ScriptRunner::TouchCommand(const JsonValue& command) {
    const JsonValue* phase = command.Get("touch");
    long long id = 0;
    if (!WholeNumber(command.Get("id"), 0, id) || id > INT_MAX) return "touch needs \"id\": a whole number of at least 0";
    const int finger = static_cast<int>(id);
    if (!phase->IsString()) return "touch needs a phase: down, move, stay, up or cancel";
    const std::string& p = phase->AsString();
    if (p != "down" && p != "move" && p != "stay" && p != "up" && p != "cancel")
        return "unknown touch phase '" + Cut(p) + "' (down, move, stay, up or cancel)";

    Vector2 screen{};
    // "stay" and "cancel" need no position, and one given with them is not used; giving both kinds
    // is refused for them too.
    const bool needsPoint = p == "down" || p == "move" || p == "up";
    const JsonValue* world = command.Get("world");
    const JsonValue* screenArg = command.Get("screen");
    if (world && screenArg) return "touch takes \"world\" or \"screen\", not both";
    if (needsPoint) {
        Vector2 point{};
        // World positions are converted with the camera as it stands now, not as it will be when
        // the event is handled. A malformed "world" ends in the usage message below.
        if (world && Point(world, point)) screen = WorldToScreen(session_.GetEngine(), point);
        else if (screenArg && Point(screenArg, point)) screen = point;
        else return "touch " + p + " needs \"world\": [X, Y] or \"screen\": [PX, PY]";
    }

    // down_ stays empty throughout a replay, because this branch returns before the lines that
    // fill it. "stay" passes through and queues nothing.
    if (replay_) {
        // As the device queued them: the engine makes of a stray event what it made of it then.
        if (p == "down") session_.Touches().Down(finger, screen);
        else if (p == "move") session_.Touches().Move(finger, screen);
        else if (p == "up") session_.Touches().Up(finger, screen);
        else if (p == "cancel") session_.Touches().Cancel(finger);
        return {};
    }
    // Outside a replay a finger must go down before it can move, stay, go up or be cancelled.
    // down_ follows the script and not the engine, so after an "up" the same id may go down again
    // even if no frame has run.
    const bool isDown = down_.count(finger) != 0;
    if (p == "down") {
        if (isDown) return "touch " + std::to_string(finger) + " is already down";
        down_.insert(finger);
        session_.Touches().Down(finger, screen);
        return {};
    }
    if (!isDown) return "touch " + std::to_string(finger) + " is not down";
    if (p == "move") session_.Touches().Move(finger, screen);
    else if (p == "up") session_.Touches().Up(finger, screen);
    else if (p == "cancel") session_.Touches().Cancel(finger);
    // "stay": a touch that is down stays in the list, stationary, with nothing to queue.
    if (p == "up" || p == "cancel") down_.erase(finger);
    return {};
}

// The lowest id the script does not hold: with 0 and 2 down it gives 1. Nothing is reserved in
// down_, which suffices for Drag because DragShape lifts its finger before it returns.
int ScriptRunner::FreeFinger() const {
    int id = 0;
    while (down_.count(id)) ++id;
    return id;
}

std::string ScriptRunner::Drag(const JsonValue& command) {
    const JsonValue* d = command.Get("drag");
    if (!d->IsObject()) return "drag needs {\"holder\": I, \"world\": [X, Y]}";
    long long holder = 0;
    // DragShape uses the holder as an array index without a check of its own, so the range has to
    // be enforced here.
    if (!WholeNumber(d->Get("holder"), 0, holder) || holder > 2) return "drag needs \"holder\": 0, 1 or 2";
    Vector2 world{};
    if (!Point(d->Get("world"), world)) return "drag needs \"world\": [X, Y]";
    // Runs five frames: one after the touch goes down, two after the move and two after the lift.
    // An empty answer means that the gesture was played, not that a shape was picked up or placed.
    DragShape(session_, FreeFinger(), static_cast<int>(holder), world);
    return {};
}

std::string ScriptRunner::App(const JsonValue& command) {
    const JsonValue* what = command.Get("app");
    // An argument that is no string becomes "", which matches no branch and ends in the usage
    // message.
    const std::string s = what->IsString() ? what->AsString() : "";
    if (s == "pause") session_.Pause(true);
    else if (s == "resume") session_.Pause(false);
    else if (s == "focus") session_.Focus(true);
    else if (s == "unfocus") session_.Focus(false);
    else if (s == "quit") {
        session_.Quit();
        // Ends the loop in Run; a player that calls RunLine itself has to ask QuitDone.
        quit_ = true;
    } else if (s == "kill") {
        // As when the system kills the app: nothing of the game runs, nothing is flushed for it.
        // A recording is the tool's, not the game's: it is written to its end first.
        if (recorder_) {
            // Recorded here and not in RunLine, because kill_ need not return. The command goes in
            // before Finish closes the recording.
            recorder_->Command(command);
            recorder_->Finish(nullptr);
        }
        err_.flush();
        // The exit code is 1 if any line has failed so far. If a killer set through SetKiller
        // returns, the script goes on with its next line, since quit_ is not set.
        kill_(errors_ > 0 ? 1 : 0);
    } else {
        return "app needs pause, resume, focus, unfocus, quit or kill, not " + Describe(*what);
    }
    return {};
}

std::string ScriptRunner::Step(const JsonValue& command) {
    const JsonValue* s = command.Get("step");
    const char* usage =
        "step needs {\"seconds\": S, \"presses\": [HANDLER...], \"ad\": \"complete\"|\"close\", \"taps\": [[HANDLER...]...]}";
    if (!s->IsObject()) return usage;
    const JsonValue* seconds = s->Get("seconds");
    // The engine caps a stall itself; a step longer than a minute is no frame the device ran.
    if (!seconds || !seconds->IsNumber() || !std::isfinite(seconds->AsDouble()) || seconds->AsDouble() < 0.0 ||
        seconds->AsDouble() > 60.0)
        return "step \"seconds\" needs a number from 0 to 60";
    // Input is gathered first and queued after every member has passed, so a bad member costs the
    // whole step and leaves nothing queued for a later frame.
    std::vector<std::string> presses;
    std::vector<std::vector<std::string>> taps;
    std::optional<bool> ad;
    for (const auto& [key, value] : s->Members()) {
        if (key == "seconds") continue;
        if (key == "taps") {
            const char* tapsUsage = "step \"taps\" needs a list of lists of handler names";
            if (!value.IsArray()) return tapsUsage;
            for (const JsonValue& t : value.Items()) {
                if (!t.IsArray()) return tapsUsage;
                // Each inner list is one tap, and the order of its handlers is kept because the
                // first pressable one wins.
                std::vector<std::string>& handlers = taps.emplace_back();
                for (const JsonValue& h : t.Items()) {
                    if (!h.IsString()) return tapsUsage;
                    handlers.push_back(h.AsString());
                }
            }
            continue;
        }
        if (key == "presses") {
            if (!value.IsArray()) return "step \"presses\" needs a list of handler names";
            for (const JsonValue& p : value.Items()) {
                if (!p.IsString()) return "step \"presses\" needs a list of handler names";
                presses.push_back(p.AsString());
            }
        } else if (key == "ad") {
            if (!value.IsString() || (value.AsString() != "complete" && value.AsString() != "close"))
                return "step \"ad\" needs \"complete\" or \"close\"";
            // Unset means that no ad finish belongs to this frame, which is not the same as false,
            // a closed ad.
            ad = value.AsString() == "complete";
        } else {
            return std::string(usage) + "; unknown member \"" + Cut(key) + "\"";
        }
    }
    // All input has to be queued before RunFrame, or it would miss the frame it was recorded for.
    // Unlike the `press` command, a step does not ask whether a button can be pressed, so it
    // reports no failure for one that cannot.
    for (std::string& p : presses) session_.GetEngine().Buttons().QueuePress(std::move(p));
    for (std::vector<std::string>& t : taps) session_.GetEngine().Buttons().QueueTap(std::move(t));
    if (ad) session_.Ads().QueueFinish(*ad);
    // Passes on the step's own length, so that the frame takes the time given in the line and not
    // the default of the other commands.
    session_.RunFrame(seconds->AsDouble());
    return {};
}

// Called by Begin alone, before the scene loads, so the file is in place when the game comes to
// read it.
std::string ScriptRunner::SavedGame(const JsonValue& command) {
    const JsonValue* g = command.Get("savedGame");
    if (!g->IsString() && !g->IsNull()) return "savedGame needs the saved game's text or null";
    DataFolder& files = session_.Files();
    const std::string path = savedgame::FilePath(files);
    std::string error;
    if (g->IsNull()) {
        // A file that is already absent is what null asks for and counts as success. An empty
        // string is not null: it writes an empty file.
        if (files.Exists(path) && !files.Delete(path)) return "cannot remove " + path;
    } else if (!files.WriteAll(path, g->AsString(), &error)) {
        return Cut(error, 200);
    }
    return {};
}
