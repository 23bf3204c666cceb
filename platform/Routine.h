// Resumable routines: C++20 coroutines owned by a behaviour and stepped by the engine once a frame.
//
// A routine's first step runs inside the call that starts it (Behaviour::StartRoutine). Each
// co_await below suspends it; the engine resumes it in the routine phase of a later frame (never
// the frame in which it suspended), after that frame's frame ticks, once its wait is over.
// Destroying or deactivating the owner's scene object ends the routine without resuming it.
#pragma once

#include "Coroutine.h"
#include <exception>
#include <memory>
#include <utility>

// The clocks a wait is measured against; the engine's time service implements it.
class RoutineClock {
public:
    virtual ~RoutineClock() = default;
    virtual double GameTime() const = 0;   // seconds of game time at the current frame
    virtual double RealTime() const = 0;   // seconds of real time at the current frame
    virtual long long FrameCount() const = 0;
};

// An operation of a platform service that finishes later (a review flow, a dependency check).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, GameSeconds, RealSeconds, Frame, Async };
    Kind kind = Kind::None;
    double until = 0.0;              // clock value at which a timed wait ends
    long long suspendedFrame = 0;    // a wait never ends in the frame it began
    std::shared_ptr<const AsyncOperation> operation;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        const RoutineClock* clock = nullptr;  // set by the scheduler before the first step

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }  // game code throws nothing
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace routine_detail {
inline void Arm(Routine::Handle h, RoutineWait::Kind kind, double seconds) {
    auto& p = h.promise();
    p.wait = RoutineWait{};
    p.wait.kind = kind;
    p.wait.suspendedFrame = p.clock ? p.clock->FrameCount() : 0;
    if (p.clock) {
        if (kind == RoutineWait::Kind::GameSeconds) p.wait.until = p.clock->GameTime() + seconds;
        if (kind == RoutineWait::Kind::RealSeconds) p.wait.until = p.clock->RealTime() + seconds;
    }
}
}  // namespace routine_detail

// Waits a number of seconds of game time; stopped while the time scale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { routine_detail::Arm(h, RoutineWait::Kind::GameSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Waits a number of seconds of real time; runs on whatever the time scale is.
struct WaitForRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { routine_detail::Arm(h, RoutineWait::Kind::RealSeconds, seconds); }
    void await_resume() const noexcept {}
};

// Waits until the routine phase of the next frame.
struct WaitForFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { routine_detail::Arm(h, RoutineWait::Kind::Frame, 0.0); }
    void await_resume() const noexcept {}
};

// Waits until a platform operation reports that it is done. Await a named one
// (`WaitForOperation done{op}; co_await done;`): GCC 12 destroys a temporary awaiter that owns a
// shared_ptr twice.
struct WaitForOperation {
    std::shared_ptr<const AsyncOperation> operation;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        routine_detail::Arm(h, RoutineWait::Kind::Async, 0.0);
        h.promise().wait.operation = operation;
    }
    void await_resume() const noexcept {}
};
