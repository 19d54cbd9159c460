// Service time for the SDK stand-ins: the steady clock in real-time runs, a simulated clock that the
// frame loop moves in headless runs so that every SDK answer falls on a reproducible time.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace sdk {

class Scheduler;

// Seconds since the clock started. Readings of different clocks are not comparable.
class Clock {
 public:
  virtual ~Clock() = default;

  virtual double Now() const = 0;
  virtual bool IsSimulated() const = 0;
  // Wall time of the reading `t`, in milliseconds since 1970-01-01 UTC (fetch times, event stamps).
  virtual std::int64_t UnixMillis(double t) const = 0;

  // Schedulers on a simulated clock register here so that RunUntil reaches them; no-ops otherwise.
  virtual void Attach(Scheduler& scheduler) { (void)scheduler; }
  virtual void Detach(Scheduler& scheduler) { (void)scheduler; }
};

// The steady clock; wall times are the system clock's at construction plus the steady time since.
class RealClock final : public Clock {
 public:
  RealClock();
  double Now() const override;
  bool IsSimulated() const override { return false; }
  std::int64_t UnixMillis(double t) const override;

 private:
  std::int64_t startSteadyNanos_;
  std::int64_t startUnixMillis_;
};

// Headless time: it moves only through RunUntil, which the frame loop calls once before each frame.
// Create, use and destroy it and its schedulers on the main thread.
class SimClock final : public Clock {
 public:
  static constexpr std::int64_t kDefaultStartUnixMillis = 1704067200000;  // 2024-01-01 00:00:00 UTC

  explicit SimClock(std::int64_t startUnixMillis = kDefaultStartUnixMillis);
  ~SimClock() override;
  SimClock(const SimClock&) = delete;
  SimClock& operator=(const SimClock&) = delete;

  double Now() const override;
  bool IsSimulated() const override { return true; }
  std::int64_t UnixMillis(double t) const override;

  // Moves time to `t` (never backwards) and lets every scheduler on this clock run everything that
  // falls due by then, one scheduler after the other in the order they were created; returns when
  // all of them have. Work that a task schedules for a time up to `t` runs in the same call.
  void RunUntil(double t);

  void Attach(Scheduler& scheduler) override;
  void Detach(Scheduler& scheduler) override;

 private:
  std::int64_t startUnixMillis_;
  mutable std::mutex mutex_;
  double now_ = 0.0;
  std::vector<Scheduler*> schedulers_;
  std::vector<Scheduler*> stepping_;  // RunUntil's copy of schedulers_ (main thread only)
  bool running_ = false;
};

}  // namespace sdk
