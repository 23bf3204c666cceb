/*
 * Callers queue jobs under one mutex, and Loop takes them off one by one on the writer's thread.
 * The lock is released while a job runs, so submitting never waits for the disk. Failures collect
 * in a list until PumpEvents hands them out.
 */
#include "services/BackgroundWriter.h"

BackgroundWriter::BackgroundWriter() : thread_([this] { Loop(); }) {}

// Loop checks `stop_` only once the queue is empty, so the join waits for every queued job.
BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundWriter::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        // Older jobs are marked, not erased, so their `drop` still runs on the writer's thread in
        // its turn. A job already running has left the queue and finishes normally.
        for (Queued& queued : queue_)
            if (queued.job.key == job.key) queued.replaced = true;
        queue_.push_back({std::move(job), false});
    }
    wake_.notify_one();
}

// The caller must hold `mutex_`.
bool BackgroundWriter::PendingLocked(const std::string& key) const {
    if (busy_ && running_ == key) return true;
    for (const Queued& queued : queue_)
        if (queued.job.key == key) return true;
    return false;
}

bool BackgroundWriter::Pending(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return PendingLocked(key);
}

std::optional<bool> BackgroundWriter::PendingLeavesFile(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // Newest first: the back of the queue, and the running job last, since it was handed over
    // before all that wait.
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it)
        if (it->job.key == key) return it->job.leavesFile;
    if (busy_ && running_ == key) return runningLeavesFile_;
    return std::nullopt;
}

void BackgroundWriter::WaitFor(const std::string& key) const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return !PendingLocked(key); });
}

void BackgroundWriter::Forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::erase_if(failures_, [&](const Failure& f) { return f.key == key; });
}

void BackgroundWriter::Finish() {
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return queue_.empty() && !busy_; });
    }
    PumpEvents();
}

void BackgroundWriter::PumpEvents() {
    std::vector<Failure> failures;
    {
        std::lock_guard lock(mutex_);
        if (failures_.empty()) return;
        // Taken out under the lock and called without it, so a callback may submit a new job
        // without deadlock.
        failures.swap(failures_);
    }
    for (Failure& f : failures)
        if (f.failed) f.failed(f.error);
}

void BackgroundWriter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left to finish
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so a waiter never sees the job as neither queued nor
        // running.
        running_ = next.job.key;
        runningLeavesFile_ = next.job.leavesFile;
        busy_ = true;
        lock.unlock();

        std::string error;
        if (next.replaced) {
            if (next.job.drop) next.job.drop();
        } else if (next.job.run) {
            error = next.job.run();
        }

        lock.lock();
        if (!error.empty()) failures_.push_back({next.job.key, std::move(next.job.failed), std::move(error)});
        busy_ = false;
        running_.clear();
        done_.notify_all();
    }
}
