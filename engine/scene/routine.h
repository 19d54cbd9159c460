// Waiting routines: C++20 coroutines owned by a component.
//
//   engine::Routine Sequence() { co_await engine::Wait(1.0f); DoThing(); co_await engine::NextFrame(); }
//   StartRoutine(Sequence());
//
// A routine runs at once up to its first wait. It resumes in the routines phase of a frame (after Update),
// on the first frame whose scaled time has reached the wait's end, or on the next frame for NextFrame().
// It stops (its frame is destroyed, nothing after the wait runs) when its component's object is
// deactivated or destroyed, or the component calls StopAllRoutines().
#pragma once

#include "engine/core/coroutine.h"

#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

namespace detail {
// Coroutine frames come from free lists kept per thread and per size: a routine started during play
// takes the frame a finished one gave back instead of asking the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

struct RoutineWait {
  float seconds = 0;       // > 0: wait this long in scaled time
  bool nextFrame = false;  // resume on the next frame
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    bool done = false;
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::FreeRoutineFrame(frame, size);
    }
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // no exceptions across the frame loop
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

  Handle handle() const { return handle_; }
  bool Done() const { return !handle_ || handle_.promise().done; }
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

 private:
  Handle handle_;
};

struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(float seconds) {
  return WaitAwaiter{RoutineWait{seconds, false}};
}
inline WaitAwaiter NextFrame() {
  return WaitAwaiter{RoutineWait{0, true}};
}

}  // namespace engine
