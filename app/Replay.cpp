/*
 * Turns a running game into a file of JSON lines that can be played back, and reads and checks the
 * header of such a file. Frames with nothing to tell are only counted; Line gathers finished lines
 * in a buffer under a byte limit, and HandOver passes the buffer to a writer thread, or writes it
 * on the spot in the browser. The count becomes a line before later input or a hand-over, which
 * keeps the file in the order of play. Recording calls take effect only between Open and Finish.
 * The mutex guards the queues, counters and failure while the thread runs.
 */
#include "app/Replay.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <variant>

#include "Scripts/SavedGameFile.h"
#include "app/GameSession.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"
#include "platform/Preferences.h"

#ifndef GRAINLINE_VERSION
// Builds given no version all call themselves "dev", so ReplayVersionProblem accepts a recording
// passed between any two of them.
#define GRAINLINE_VERSION "dev"
#endif

namespace {
// Frames of this length are written as counts; any other length as a step of its own.
constexpr double kStandardFrame = kHeadlessFrameSeconds;
// Text handed to the writer thread at a time, and the most frames it waits for: a run that ends
// without a quit (a crash, the system's kill) loses at most the last ten seconds or so.
constexpr std::size_t kChunk = 64u << 10;
constexpr long long kMostFramesHeld = 300;

JsonValue Number(float v) { return JsonValue(static_cast<double>(v)); }

const char* PhaseName(TouchQueue::Kind kind) {
    switch (kind) {
        case TouchQueue::Kind::Down: return "down";
        case TouchQueue::Kind::Move: return "move";
        case TouchQueue::Kind::Up: return "up";
        case TouchQueue::Kind::Cancel: return "cancel";
    }
    return "cancel";
}
}  // namespace

std::string_view BuildVersion() { return GRAINLINE_VERSION; }

// An empty result has two meanings, told apart by `why`: a command without a "replay" key leaves
// it untouched, a malformed header fills it. Only the version is required; other keys that are
// missing leave the defaults of ReplayHeader in place.
std::optional<ReplayHeader> ReadReplayHeader(const JsonValue& command, std::string* why) {
    const JsonValue* r = command.IsObject() ? command.Get("replay") : nullptr;
    if (!r) return std::nullopt;
    auto bad = [why](const std::string& reason) -> std::optional<ReplayHeader> {
        if (why) *why = "replay header " + reason;
        return std::nullopt;
    };
    if (!r->IsObject()) return bad("needs {\"version\": V, \"seed\": \"N\", \"screen\": [W, H]}");
    ReplayHeader h;
    const JsonValue* version = r->Get("version");
    if (!version || !version->IsString() || version->AsString().empty()) return bad("needs a \"version\" string");
    h.version = version->AsString();
    if (const JsonValue* seed = r->Get("seed")) {
        if (seed->IsString()) {
            const std::string& s = seed->AsString();
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), h.seed);
            // A tail after the digits is refused: "12x" parses as 12, but p stops at the x, short
            // of the end.
            if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return bad("\"seed\" needs a whole number");
        } else if (seed->IsInt() && seed->AsInt() >= 0) {
            h.seed = static_cast<unsigned long long>(seed->AsInt());
        } else {
            return bad("\"seed\" needs a whole number");
        }
    }
    if (const JsonValue* screen = r->Get("screen")) {
        if (!screen->IsArray() || screen->Items().size() != 2 || !screen->Items()[0].IsInt() || !screen->Items()[1].IsInt())
            return bad("\"screen\" needs [WIDTH, HEIGHT]");
        const auto w = screen->Items()[0].AsInt();
        const auto hgt = screen->Items()[1].AsInt();
        // Checked before the casts to int, so a number too large for int is refused and never
        // narrowed into the range.
        if (w < 16 || hgt < 16 || w > 16384 || hgt > 16384) return bad("\"screen\" needs 16 to 16384 pixels a side");
        h.screenWidth = static_cast<int>(w);
        h.screenHeight = static_cast<int>(hgt);
    }
    if (const JsonValue* prompts = r->Get("prompts")) {
        if (!prompts->IsString() ||
            (prompts->AsString() != "player" && prompts->AsString() != "device" && prompts->AsString() != "script"))
            return bad("\"prompts\" needs \"player\", \"device\" or \"script\"");
        // Both flags come from the one word, so at most one ends up true; "script" clears both.
        h.playerPrompts = prompts->AsString() == "player";
        h.devicePrompts = prompts->AsString() == "device";
    }
    if (const JsonValue* clock = r->Get("wallclock")) {
        if (!clock->IsString()) return bad("\"wallclock\" needs \"YYYY-MM-DD HH:MM:SS\"");
        h.wallclock = clock->AsString();
    }
    return h;
}

std::string ReplayVersionProblem(const ReplayHeader& header) {
    // The match is on the exact text, so "1.2" and "1.2.0" count as different versions.
    if (header.version == BuildVersion()) return {};
    return "this replay was recorded by Grainline " + header.version + " and this is Grainline " + std::string(BuildVersion()) +
           "; it plays only on the version that recorded it";
}

JsonValue ReplayHeaderLine(const ReplayHeader& header) {
    JsonValue r = JsonValue::MakeObject();
    r.Set("version", JsonValue(header.version));
    // A string keeps every digit of a large seed, where JSON readers that hold numbers as doubles
    // are exact only up to 2^53. ReadReplayHeader takes both forms.
    r.Set("seed", JsonValue(std::to_string(header.seed)));
    JsonValue screen = JsonValue::MakeArray();
    screen.Push(JsonValue(header.screenWidth));
    screen.Push(JsonValue(header.screenHeight));
    r.Set("screen", std::move(screen));
    if (!header.wallclock.empty()) r.Set("wallclock", JsonValue(header.wallclock));
    // The device flag wins when both are set. With neither, no key is written and the reader keeps
    // its defaults.
    if (header.devicePrompts) r.Set("prompts", JsonValue("device"));
    else if (header.playerPrompts) r.Set("prompts", JsonValue("player"));
    JsonValue line = JsonValue::MakeObject();
    line.Set("replay", std::move(r));
    return line;
}

bool ReplayRecorder::Open(const std::string& path, const ReplayHeader& header, std::string* error, std::size_t limit) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write the replay " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    limit_ = limit;
    open_ = true;
    // Set before the thread starts, because WriterLoop reaches the file through this member.
    file_ = file;
#ifndef __EMSCRIPTEN__
    // The thread closes the file itself once its loop ends, so joining it also waits for the
    // close. A close can report a write error that came late; it is kept only if no earlier
    // failure was.
    writer_ = std::thread([this, file] {
        WriterLoop();
        if (std::fclose(file) != 0) {
            std::lock_guard lock(mutex_);
            if (!failed_) failure_ = std::strerror(errno);
            failed_ = true;
        }
    });
#endif
    Line(WriteJson(ReplayHeaderLine(header)));
    // Handed over at once, so a run that ends within its first seconds can still leave a file with
    // a header.
    HandOver();
    return true;
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined here
// if Finish was not called before. The error is dropped; a caller who wants it calls Finish first.
ReplayRecorder::~ReplayRecorder() { Finish(nullptr); }

void ReplayRecorder::Line(std::string text) {
    if (!open_ || cut_) return;
    // The 1 is the newline. With a limit of 100 and 90 bytes taken, a line of 9 characters just
    // fits and one of 10 sets cut_. From then on shorter lines are dropped too, as one let through
    // would leave a gap in the run.
    if (bytes_ + text.size() + 1 > limit_) {
        cut_ = true;
        return;
    }
    bytes_ += text.size() + 1;
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() >= kChunk) HandOver();
}

void ReplayRecorder::FlushFrames() {
    if (idleFrames_ == 0) return;
    const long long n = idleFrames_;
    // Cleared before Line is called, so the same frames cannot be counted twice.
    idleFrames_ = 0;
    Line("{\"frames\":" + std::to_string(n) + "}");
}

void ReplayRecorder::Command(const JsonValue& command) {
    if (!open_) return;
    // The frames counted so far ran before this command, so their line has to come first.
    FlushFrames();
    Line(WriteJson(command));
    // The app going to the background may be the last the run does before the system ends it.
    const JsonValue* app = command.Get("app");
    if (app && app->IsString() && app->AsString() == "pause") HandOver();
}

void ReplayRecorder::Frame(const std::vector<TouchQueue::Event>& touches, const std::vector<std::string>& presses,
                           std::optional<bool> adFinish, double seconds, const std::vector<std::vector<std::string>>& taps) {
    if (!open_ || cut_) return;
    // Counts calls, not lines, so a long idle stretch reaches the file too. The 300th call writes
    // out the 299 idle frames before it and then counts itself afresh.
    if (++framesHeld_ >= kMostFramesHeld) {
        FlushFrames();
        HandOver();
    }
    const bool standard = seconds == kStandardFrame && taps.empty();
    if (touches.empty() && presses.empty() && !adFinish && standard) {
        ++idleFrames_;
        return;
    }
    // From here the frame has something to tell. After 40 idle frames, a standard frame with a
    // touch down and one press gives {"frames":40}, the touch line, then the press line.
    FlushFrames();
    for (const TouchQueue::Event& e : touches) {
        // A position that is not a number moves nothing; JSON has no way to write it either.
        if (e.kind != TouchQueue::Kind::Cancel && (!std::isfinite(e.position.x) || !std::isfinite(e.position.y))) continue;
        JsonValue line = JsonValue::MakeObject();
        line.Set("touch", JsonValue(PhaseName(e.kind)));
        line.Set("id", JsonValue(e.fingerId));
        if (e.kind != TouchQueue::Kind::Cancel) {
            JsonValue at = JsonValue::MakeArray();
            at.Push(Number(e.position.x));
            at.Push(Number(e.position.y));
            line.Set("screen", std::move(at));
        }
        Line(WriteJson(line));
    }
    // A press line or an ad line stands for the whole standard frame, so idleFrames_ is not raised
    // for it; raising it would add a frame to the replay.
    if (standard && presses.size() == 1 && !adFinish) {
        JsonValue line = JsonValue::MakeObject();
        line.Set("press", JsonValue(presses.front()));
        Line(WriteJson(line));
    } else if (standard && presses.empty() && adFinish) {
        JsonValue line = JsonValue::MakeObject();
        line.Set("ad", JsonValue(*adFinish ? "complete" : "close"));
        Line(WriteJson(line));
    } else if (standard && presses.empty()) {
        // Only touches came in. Their lines are already written, and the frame itself joins the
        // next count, which therefore lands after them.
        ++idleFrames_;
    } else {
        // Whatever the short forms cannot hold goes into one step: two presses, a press along with
        // an ad's end, taps, or another frame length. Split over several lines, it would play as
        // several frames.
        JsonValue step = JsonValue::MakeObject();
        step.Set("seconds", JsonValue(seconds));
        if (!presses.empty()) {
            JsonValue list = JsonValue::MakeArray();
            for (const std::string& p : presses) list.Push(JsonValue(p));
            step.Set("presses", std::move(list));
        }
        if (adFinish) step.Set("ad", JsonValue(*adFinish ? "complete" : "close"));
        if (!taps.empty()) {
            JsonValue list = JsonValue::MakeArray();
            for (const std::vector<std::string>& tap : taps) {
                JsonValue handlers = JsonValue::MakeArray();
                for (const std::string& h : tap) handlers.Push(JsonValue(h));
                list.Push(std::move(handlers));
            }
            step.Set("taps", std::move(list));
        }
        JsonValue line = JsonValue::MakeObject();
        line.Set("step", std::move(step));
        Line(WriteJson(line));
    }
}

// The lines go where the recording stands at the call, so a call after the first frames would put
// the starting state behind them.
void ReplayRecorder::StartingState(GameSession& session) {
    if (!open_) return;
    for (const auto& [key, value] : session.Prefs().All()) {
        JsonValue pref = JsonValue::MakeObject();
        pref.Set("key", JsonValue(key));
        if (const int* i = std::get_if<int>(&value)) pref.Set("int", JsonValue(*i));
        else pref.Set("string", JsonValue(std::get<std::string>(value)));
        JsonValue line = JsonValue::MakeObject();
        line.Set("pref", std::move(pref));
        Command(line);
    }
    const std::string saved = savedgame::FilePath(session.Files());
    JsonValue line = JsonValue::MakeObject();
    std::optional<std::string> text = session.Files().Exists(saved) ? session.Files().ReadAll(saved) : std::nullopt;
    // A missing or unreadable save is still written, as an empty JsonValue, so the line is there
    // in either case.
    line.Set("savedGame", text ? JsonValue(std::move(*text)) : JsonValue());
    Command(line);
}

// Moves only the buffer. Frames still held in idleFrames_ are not in it, so callers that need them
// on disk call FlushFrames first.
void ReplayRecorder::HandOver() {
    framesHeld_ = 0;
    if (buffer_.empty()) return;
#ifdef __EMSCRIPTEN__
    // The browser has no threads; its files are in memory, so the write costs a copy.
    std::string reason;
    if (!WriteOut({std::move(buffer_)}, {}, &reason) && !failed_) {
        failed_ = true;
        failure_ = reason;
    }
    buffer_.clear();
#else
    {
        std::lock_guard lock(mutex_);
        chunks_.push_back(std::move(buffer_));
        ++handed_;
    }
    // A moved-from string has unspecified contents, so it is cleared before new lines are added.
    buffer_.clear();
    wake_.notify_one();
#endif
}

// Blocks until the writer has dealt with all that was handed over. Failed writes count as dealt
// with, so returning does not mean they succeeded; Finish reports that.
void ReplayRecorder::Sync() {
    if (!open_) return;
    FlushFrames();
    HandOver();
#ifndef __EMSCRIPTEN__
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [this] { return written_ == handed_; });
#endif
}

// The lines so far are handed over first, and WriteOut takes chunks before asides, so the file at
// `path` appears only after the recording up to this call has been written.
void ReplayRecorder::WriteAside(const std::string& path, std::string text) {
    if (!open_) return;
    FlushFrames();
    HandOver();
#ifdef __EMSCRIPTEN__
    std::string reason;
    if (!WriteOut({}, {{path, std::move(text)}}, &reason) && !failed_) {
        failed_ = true;
        failure_ = reason;
    }
#else
    {
        std::lock_guard lock(mutex_);
        asides_.push_back({path, std::move(text)});
        ++handed_;
    }
    wake_.notify_one();
#endif
}

bool ReplayRecorder::WriteOut(const std::vector<std::string>& chunks, const std::vector<Aside>& asides, std::string* reason) {
    for (const std::string& chunk : chunks)
        if (std::fwrite(chunk.data(), 1, chunk.size(), file_) != chunk.size()) {
            *reason = std::strerror(errno);
            return false;
        }
    // Flushing passes the bytes to the system, so they outlive a crash of the game itself.
    if (!chunks.empty() && std::fflush(file_) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    for (const Aside& aside : asides) {
        // Written under a temporary name and renamed when complete, so a failure midway leaves no
        // half-written file at the real path.
        const std::string temporary = aside.path + ".tmp";
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        bool ok = f && std::fwrite(aside.text.data(), 1, aside.text.size(), f) == aside.text.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok || std::rename(temporary.c_str(), aside.path.c_str()) != 0) {
            *reason = aside.path + ": " + std::strerror(errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    return true;
}

void ReplayRecorder::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !chunks_.empty() || !asides_.empty(); });
        // Everything queued is taken in one go and written with the mutex released, so a frame
        // handing over a chunk does not wait for the disk.
        std::vector<std::string> due = std::exchange(chunks_, {});
        std::vector<Aside> asides = std::exchange(asides_, {});
        const bool stopping = stop_;
        lock.unlock();
        std::string reason;
        const bool ok = WriteOut(due, asides, &reason);
        lock.lock();
        if (!ok && !failed_) {
            failed_ = true;
            failure_ = reason;
        }
        // Raised by as much as HandOver and WriteAside added to handed_, even after a failure;
        // otherwise Sync would wait forever.
        written_ += static_cast<long long>(due.size() + asides.size());
        drained_.notify_all();
        // Work queued during the write gets another round before the thread ends. If stop_ was set
        // meanwhile, the next wait returns at once.
        if (stopping && chunks_.empty() && asides_.empty()) return;
    }
}

// Can be called again: later calls skip the closing and give the same result. A recorder that was
// never opened returns true.
bool ReplayRecorder::Finish(std::string* error) {
    if (open_) {
        FlushFrames();
        HandOver();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        // After the join nothing else touches failed_ and failure_, so they are read below without
        // the mutex.
        if (writer_.joinable()) writer_.join();
#ifdef __EMSCRIPTEN__
        if (file_ && std::fclose(file_) != 0 && !failed_) {
            failed_ = true;
            failure_ = std::strerror(errno);
        }
#endif
        file_ = nullptr;
        open_ = false;
        finished_ = true;
    }
    if (!finished_) return true;
    // A failed write is reported ahead of a reached limit, since it means that even the part
    // within the limit may be incomplete.
    if (failed_) {
        if (error) *error = "the replay " + path_ + " could not be written: " + failure_;
        return false;
    }
    if (cut_) {
        if (error)
            *error = "the replay " + path_ + " reached its bound of " + std::to_string(limit_ >> 20) +
                     " MB and stops there; it plays the run only that far";
        return false;
    }
    return true;
}
