// Where an SDK's work runs: tasks queued for a time on a clock. The threaded worker implements it
// today; a single-threaded backend (browser timers) can implement the same interface.
#pragma once

#include <functional>
#include <utility>

namespace sdk {

class Clock;
class SimClock;

using Job = std::function<void()>;

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Seconds on the scheduler's clock. Inside a task on a simulated clock this is the time the task
  // was due, so work started by a task is stamped with the task's own time.
  virtual double Now() const = 0;
  // Runs `job` once its time has come; jobs due at the same time run in the order they were posted.
  // A time in the past means "as soon as possible". Any thread.
  virtual void PostAt(double due, Job job) = 0;
  // True on the thread that runs this scheduler's tasks.
  virtual bool IsCurrent() const = 0;
  virtual const Clock& GetClock() const = 0;

  void Post(Job job) { PostAt(Now(), std::move(job)); }
  void PostAfter(double delaySeconds, Job job) { PostAt(Now() + delaySeconds, std::move(job)); }

 protected:
  friend class SimClock;
  // Simulated clock only: run everything due by `t` and return when done (called by SimClock).
  virtual void RunDue(double t) = 0;
};

}  // namespace sdk
