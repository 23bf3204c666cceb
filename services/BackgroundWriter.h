// One thread that takes the slow, durable part of the stores' writes off the frame: a flush to the
// disk, a rename into place, a fold of the preferences' log into their file.
//
// Jobs run one at a time, in the order handed over. Each has a key (the path it finishes): a newer
// job with the same key replaces one that has not started yet, which is then dropped instead of
// run, so only the newest of several saves of a file is renamed in. A job that goes wrong returns
// why; its `failed` is called with that on the main thread at the next PumpEvents (or Finish), so
// a failure is never lost and never reported from the writer's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PendingWrites.h"

class BackgroundWriter final : public PendingWrites {
public:
    struct Job {
        std::string key;
        // On the writer's thread: "" when it went well, otherwise what went wrong.
        std::function<std::string()> run;
        // On the writer's thread, in place of `run`, when a newer job with the same key came first.
        std::function<void()> drop;
        // On the main thread, at the next pump, with what `run` returned when that was not "".
        std::function<void(const std::string& error)> failed;
        // Whether the key's file is there once the job is done (a write) or not (a delete).
        bool leavesFile = true;
    };

    BackgroundWriter();
    // Runs every job still handed over (a save is never dropped at the end); reports none of their
    // failures, since whoever would log them may be gone: call Finish before.
    ~BackgroundWriter() override;
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    void Submit(Job job);
    // Returns once no job with `key` is waiting or running, so that a path reads as if its writes
    // had finished. Any thread.
    void WaitFor(const std::string& key) const;
    // True while a job with `key` is waiting or running.
    bool Pending(const std::string& key) const;
    // While jobs with `key` are waiting or running, whether the newest of them leaves the file
    // there; nothing when none is.
    std::optional<bool> PendingLeavesFile(const std::string& key) const;
    // Forgets the failures of `key` not reported yet (their reporter is going away).
    void Forget(const std::string& key);

    void Finish() override;
    void PumpEvents() override;

private:
    struct Queued {
        Job job;
        bool replaced = false;
    };
    struct Failure {
        std::string key;
        std::function<void(const std::string&)> failed;
        std::string error;
    };

    void Loop();
    bool PendingLocked(const std::string& key) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;           // the writer: a job came, or the end
    mutable std::condition_variable done_;   // the waiters: a job finished
    std::deque<Queued> queue_;
    std::string running_;                    // the key of the job running now
    bool runningLeavesFile_ = true;
    bool busy_ = false;
    bool stop_ = false;
    std::vector<Failure> failures_;
    std::thread thread_;  // last: it starts once everything it uses is made
};
