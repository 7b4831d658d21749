// Routines: game logic that spans frames, written as C++20 coroutines.
//
//   engine::Routine Blink() {
//     co_await engine::WaitSeconds(0.5f);
//     co_await engine::NextFrame();
//     co_await engine::EndOfFrame();
//     co_await engine::NextFixedStep();
//     co_await engine::WaitUntil([&] { return ready; });
//     co_await OtherRoutine();   // runs it to its end, then goes on
//   }
//   handle = StartCoroutine(Blink());
//
// A Routine owns its coroutine frame and is move-only; destroying it destroys
// the frame. Once started, the scheduler owns it on behalf of the component
// that started it (see scheduler.h for when it stops).
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Scheduler;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    // The scheduler running it: set when it starts, and handed on to the
    // routines it awaits; its waits park there. Null until started.
    Scheduler* scheduler = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logs the error; the routine ends there
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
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

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    handle_.promise().scheduler = awaiting.promise().scheduler;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind { NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedStep, Until };

// What a suspended routine waits for; filled in by the awaitables below.
struct WaitRequest {
  WaitKind kind = WaitKind::NextFrame;
  double seconds = 0;
  std::function<bool()> condition;
};

namespace detail {
// Parks the running routine on `wait` with `scheduler` (the one resuming
// it), to be resumed at `resumeAt`. Called from the awaitables' await_suspend.
void ParkRunningRoutine(Scheduler* scheduler, std::coroutine_handle<> resumeAt, WaitRequest wait);
}  // namespace detail

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::ParkRunningRoutine(h.promise().scheduler, h, std::move(request));
  }
  void await_resume() const noexcept {}
};

// Resumes at the first frame whose game time has passed `seconds` (scaled time).
inline WaitAwaiter WaitSeconds(float seconds) { return {{WaitKind::Seconds, seconds, {}}}; }
// The same on the unscaled clock: runs while game time is frozen.
inline WaitAwaiter WaitSecondsRealtime(float seconds) { return {{WaitKind::SecondsRealtime, seconds, {}}}; }
// Resumes after the update pass of the next frame.
inline WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
// Resumes after this frame is drawn.
inline WaitAwaiter EndOfFrame() { return {{WaitKind::EndOfFrame, 0, {}}}; }
// Resumes after the next physics step.
inline WaitAwaiter NextFixedStep() { return {{WaitKind::FixedStep, 0, {}}}; }
// Resumes after the update pass of the first later frame where `condition` holds.
inline WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{WaitKind::Until, 0, std::move(condition)}};
}
inline WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return {{WaitKind::Until, 0, [c = std::move(condition)] { return !c(); }}};
}

}  // namespace engine
