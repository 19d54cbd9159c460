// The one hand-off from the SDK threads to the game: work posted from any thread runs on the main
// thread when the frame loop drains the queue, once per frame.
//
// Order of calls, for whoever owns the SDKs:
//   creation  - the clock (RealClock, or SimClock for headless runs) and this queue first, then each
//               SDK with a worker of its own: MakeWorker(name, clock);
//   per frame - headless: clock.RunUntil(frameTime), then Drain(); real time: Drain() only;
//   teardown  - the SDKs first (each stops its thread), then the queue and the clock.
#pragma once

#include "sdk/dispatch/scheduler.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace sdk {

class MainThreadQueue {
 public:
  MainThreadQueue();

  // Any thread. Jobs run in the order they were posted.
  void Post(Job job);
  // The same, for a call on a shared context: nothing is taken from the heap to queue it (a job whose
  // captures do not fit in a std::function is), for answers that arrive during play.
  using Call = void (*)(const std::shared_ptr<void>& context);
  void Post(Call call, std::shared_ptr<void> context);
  // Main thread: runs the jobs posted before this call; jobs they post wait for the next drain.
  // A job that throws is logged and the others still run. Returns how many ran.
  std::size_t Drain();
  std::size_t Pending() const;

 private:
  struct Entry {
    Job job;  // or, when empty, call(context)
    Call call = nullptr;
    std::shared_ptr<void> context;
  };
  static constexpr std::size_t kReserved = 64;  // entries queued before the storage grows

  mutable std::mutex mutex_;
  std::vector<Entry> jobs_;
  std::vector<Entry> running_;  // kept to reuse its storage from frame to frame
  bool draining_ = false;
};

}  // namespace sdk
