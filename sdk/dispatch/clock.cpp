// Real and simulated service clocks.
#include "sdk/dispatch/clock.h"

#include "engine/core/assert.h"
#include "sdk/dispatch/scheduler.h"

#include <algorithm>
#include <chrono>

namespace sdk {

namespace {
std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock()
    : startSteadyNanos_(SteadyNanos()),
      startUnixMillis_(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count()) {}

double RealClock::Now() const {
  return static_cast<double>(SteadyNanos() - startSteadyNanos_) * 1e-9;
}

std::int64_t RealClock::UnixMillis(double t) const {
  return startUnixMillis_ + static_cast<std::int64_t>(t * 1000.0);
}

SimClock::SimClock(std::int64_t startUnixMillis) : startUnixMillis_(startUnixMillis) {}

SimClock::~SimClock() {
  std::lock_guard lock(mutex_);
  ENGINE_ASSERT(schedulers_.empty(),
                "SimClock destroyed while schedulers still run on it: destroy the SDKs first");
}

double SimClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::int64_t SimClock::UnixMillis(double t) const {
  // Rounded so that the same simulated time always gives the same stamp.
  return startUnixMillis_ + static_cast<std::int64_t>(t * 1000.0 + 0.5);
}

void SimClock::RunUntil(double t) {
  {
    std::lock_guard lock(mutex_);
    ENGINE_ASSERT(!running_,
                  "SimClock::RunUntil called from inside an SDK task: only the frame loop may move time");
    now_ = std::max(now_, t);
    t = now_;
    running_ = true;
    // A copy, so that a scheduler attached by a task waits for the next step; into kept storage,
    // so that a frame's step allocates nothing.
    stepping_.assign(schedulers_.begin(), schedulers_.end());
  }
  for (Scheduler* scheduler : stepping_) scheduler->RunDue(t);
  std::lock_guard lock(mutex_);
  running_ = false;
}

void SimClock::Attach(Scheduler& scheduler) {
  std::lock_guard lock(mutex_);
  schedulers_.push_back(&scheduler);
}

void SimClock::Detach(Scheduler& scheduler) {
  std::lock_guard lock(mutex_);
  ENGINE_ASSERT(!running_, "an SDK scheduler was destroyed while SimClock::RunUntil was running it");
  schedulers_.erase(std::remove(schedulers_.begin(), schedulers_.end(), &scheduler), schedulers_.end());
}

}  // namespace sdk
