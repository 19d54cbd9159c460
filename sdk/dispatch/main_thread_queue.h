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
#include <mutex>
#include <vector>

namespace sdk {

class MainThreadQueue {
 public:
  // Any thread. Jobs run in the order they were posted.
  void Post(Job job);
  // Main thread: runs the jobs posted before this call; jobs they post wait for the next drain.
  // A job that throws is logged and the others still run. Returns how many ran.
  std::size_t Drain();
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  std::vector<Job> running_;  // kept to reuse its storage from frame to frame
  bool draining_ = false;
};

}  // namespace sdk
