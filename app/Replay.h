// Replays: a run's input written as a script that plays the same game again.
//
// A replay is a script (see app/Script.h) whose first line names what it was recorded on:
//   {"replay": {"version": V, "seed": "N", "screen": [W, H], "wallclock": "YYYY-MM-DD HH:MM:SS"}}
// then the input in the order the session took it: touches by screen pixel, queued button presses,
// finished ads, pause, focus and quit, the service answers and preferences the script set, and the
// frames between them (`{"frames": N}` for runs of 1/30 s frames, `{"step": ...}` for a frame of
// another length, one that took more than one queued press, or one with a key's tap on a button).
//
// The recorder sees each frame's input as the frame begins, keeps the text in memory and hands it
// to a writer thread in chunks, so that a frame costs the formatting of its own lines and nothing
// of the disk. It stops at a size bound and says so, rather than filling the disk.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/TouchQueue.h"

class GameSession;
class JsonValue;

// The version of this build, as a replay's first line names it.
std::string_view BuildVersion();

struct ReplayHeader {
    std::string version;
    unsigned long long seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string wallclock;  // empty: not recorded
    // The run's permission prompt and store-review dialog were answered by the player's taps (a
    // window's run): its replay shows them to those taps again. Written as "prompts": "player".
    bool playerPrompts = false;
    // The permission prompt was the device's own (the browser's), answered between frames, each
    // answer a `prompt` line where it came; the store-review dialog was the player's taps. Written
    // as "prompts": "device".
    bool devicePrompts = false;
};

// The replay header a first line holds; nothing when `command` is not one, with the reason in
// `why` when it looks like one and is malformed.
std::optional<ReplayHeader> ReadReplayHeader(const JsonValue& command, std::string* why);
// "" when the replay was recorded by this build; otherwise why it cannot be played.
std::string ReplayVersionProblem(const ReplayHeader& header);
JsonValue ReplayHeaderLine(const ReplayHeader& header);

class ReplayRecorder {
public:
    // Most bytes one recording may hold (an hour of steady play is well under a tenth of this).
    static constexpr std::size_t kDefaultLimit = 32u << 20;

    // Opens `path` for writing (emptied) and writes the header; false with the reason when it cannot.
    bool Open(const std::string& path, const ReplayHeader& header, std::string* error,
              std::size_t limit = kDefaultLimit);
    ~ReplayRecorder();
    ReplayRecorder() = default;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // A command that changes no frame by itself (pref, network, ...), written as it is.
    void Command(const JsonValue& command);
    // The frame about to run: the touch events queued since the last frame, the presses queued
    // for it, a queued ad finish, its length in seconds, and the keys' taps queued for it (each the
    // handlers of ButtonRouter::QueueTap, which the replay queues again as they were).
    void Frame(const std::vector<TouchQueue::Event>& touches, const std::vector<std::string>& presses,
               std::optional<bool> adFinish, double seconds, const std::vector<std::vector<std::string>>& taps = {});
    // Ends the recording: everything reaches the file. Safe to call more than once. False, with
    // the reason, when the file could not be written or the recording was cut at its bound.
    bool Finish(std::string* error);

    // What the run starts from, before its scene loads: every stored preference as a `pref` line
    // and the saved game as {"savedGame": TEXT} (null when there is none), so that the replay
    // starts a fresh data folder where this one stood.
    void StartingState(GameSession& session);

    // Waits until everything recorded so far is in the file (a reader is about to open it).
    void Sync();
    // Writes `text` to `path` in the writer's turn, after what was recorded before it: through a
    // temporary file renamed into place, so a reader finds the old text or the new, whole.
    void WriteAside(const std::string& path, std::string text);
    const std::string& Path() const { return path_; }

    bool IsOpen() const { return open_; }
    bool Cut() const { return cut_; }
    std::size_t Bytes() const { return bytes_; }

private:
    void Line(std::string text);
    void FlushFrames();
    void HandOver();
    void WriterLoop();
    struct Aside {
        std::string path;
        std::string text;
    };
    // Writes the chunks, then the side files; false with the reason at the first failure.
    bool WriteOut(const std::vector<std::string>& chunks, const std::vector<Aside>& asides, std::string* reason);

    bool open_ = false;
    bool cut_ = false;
    std::size_t limit_ = kDefaultLimit;
    std::size_t bytes_ = 0;
    long long idleFrames_ = 0;  // 1/30 s frames with no input, not yet written
    long long framesHeld_ = 0;  // frames since the text was last handed to the writer
    std::string buffer_;
    std::string path_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> chunks_;
    std::vector<Aside> asides_;
    std::condition_variable drained_;
    long long handed_ = 0;   // hand-overs so far
    long long written_ = 0;  // hand-overs the writer has finished
    bool stop_ = false;
    bool failed_ = false;
    std::string failure_;
    std::thread writer_;
    std::FILE* file_ = nullptr;
    bool finished_ = false;
};
