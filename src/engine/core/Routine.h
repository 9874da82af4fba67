// Resumable routines: C++20 coroutines that wait a frame, seconds of game or real time, or a condition.
//
// A routine is a function returning `Routine` that uses `co_await`:
//     Routine Fader::fade() {
//         while (volume > 0) { volume -= rate * engine().time().unscaledDeltaTime; co_await nextFrame(); }
//         co_await waitSeconds(0.5f);   // game time: slows down with the time scale
//     }
//     startRoutine(fade());
// The body runs at once up to its first `co_await`; the engine resumes it after the frame's scheduled calls
// (stage 3 of the frame) once its wait is over. A routine stops when it returns, when its owning component
// is destroyed or its entity deactivated, or on `stopRoutine`/`stopAllRoutines`.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    /// True once the body has returned (or when empty).
    bool done() const { return !handle_ || handle_.done(); }
    /// Gives up ownership of the coroutine frame (the engine takes it).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Awaitable that stores its wait in the routine's promise and suspends.
struct RoutineAwait {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

/// Resume in the next frame.
inline RoutineAwait nextFrame() { return {{RoutineWait::Kind::NextFrame, 0, {}}}; }
/// Resume once `seconds` of game time (scaled by the time scale) have passed.
inline RoutineAwait waitSeconds(double seconds) { return {{RoutineWait::Kind::GameSeconds, seconds, {}}}; }
/// Resume once `seconds` of real time have passed, whatever the time scale.
inline RoutineAwait waitRealSeconds(double seconds) {
    return {{RoutineWait::Kind::RealSeconds, seconds, {}}};
}
/// Resume in the first frame (from the next one on) in which `condition` returns true.
inline RoutineAwait waitUntil(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

/// Identifies a started routine for `Component::stopRoutine`; 0 is none.
using RoutineId = unsigned long long;

}  // namespace engine
