// Routines: C++20 coroutines that wait across frames (`co_await waitForEndOfFrame()`,
// `co_await waitForSeconds(0.5f)`), resumed by the engine at fixed points of the frame.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace tamago {

enum class RoutineWait : uint8_t { None, NextFrame, Seconds, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;  // scaled time at which a Seconds wait ends
        double seconds = 0;   // requested wait, turned into resumeAt by the scheduler

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Hands the coroutine frame over to the scheduler.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

  private:
    Handle h_;
};

struct RoutineAwaiter {
    RoutineWait kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes after the frame has been drawn (step 10 of the frame).
inline RoutineAwaiter waitForEndOfFrame() {
    return {RoutineWait::EndOfFrame};
}
// Resumes in the first frame in which `seconds` of scaled time have passed; never while time is stopped.
inline RoutineAwaiter waitForSeconds(double seconds) {
    return {RoutineWait::Seconds, seconds};
}
// Resumes in the next frame, after the frame steps.
inline RoutineAwaiter waitForNextFrame() {
    return {RoutineWait::NextFrame};
}

// Identifies a started routine so that it can be stopped; 0 is none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace tamago
