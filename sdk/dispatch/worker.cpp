// The threaded scheduler: one thread per SDK, tasks ordered by (due time, order of posting).
#include "sdk/dispatch/worker.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/scheduler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {

namespace {

class Worker final : public Scheduler {
 public:
  Worker(std::string name, Clock& clock) : name_(std::move(name)), clock_(clock) {
    clock_.Attach(*this);
    thread_ = std::thread([this] { Loop(); });
  }

  ~Worker() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable()) {
      ENGINE_ASSERT(!IsCurrent(), "an SDK worker cannot be destroyed from one of its own tasks");
      thread_.join();
    }
    clock_.Detach(*this);
    // Tasks not yet run are dropped here, on the destroying thread.
  }

  double Now() const override {
    if (clock_.IsSimulated() && IsCurrent()) {
      std::lock_guard lock(mutex_);
      return taskTime_;
    }
    return clock_.Now();
  }

  void PostAt(double due, Job job) override {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      queue_.push_back({due, nextSeq_++, std::move(job)});
      std::push_heap(queue_.begin(), queue_.end(), Later);
    }
    wake_.notify_one();
  }

  bool IsCurrent() const override { return std::this_thread::get_id() == thread_.get_id(); }
  const Clock& GetClock() const override { return clock_; }

 protected:
  void RunDue(double t) override {
    std::unique_lock lock(mutex_);
    if (stop_) return;
    if (queue_.empty() || queue_.front().due > t) {
      // Nothing falls due: the step ends here, without a round trip to the thread (most frames).
      taskTime_ = std::max(taskTime_, t);
      return;
    }
    limit_ = t;
    stepping_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return !stepping_ || stop_; });
  }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Job job;
  };
  // Heap order: the entry that runs first sits on top.
  static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

  Entry PopLocked() {
    std::pop_heap(queue_.begin(), queue_.end(), Later);
    Entry entry = std::move(queue_.back());
    queue_.pop_back();
    return entry;
  }

  void Run(Job& job) {
    try {
      job();
    } catch (const std::exception& e) {
      engine::Log::Get().Error("sdk worker " + name_ + ": a task failed: " + e.what());
    } catch (...) {
      engine::Log::Get().Error("sdk worker " + name_ + ": a task failed with an unknown exception");
    }
  }

  void Loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (clock_.IsSimulated()) {
        if (stepping_ && !queue_.empty() && queue_.front().due <= limit_) {
          Entry entry = PopLocked();
          taskTime_ = std::max(taskTime_, entry.due);
          lock.unlock();
          Run(entry.job);
          entry.job = nullptr;  // captured state dies on this thread, before the step can end
          lock.lock();
          continue;
        }
        if (stepping_) {
          taskTime_ = std::max(taskTime_, limit_);
          stepping_ = false;
          idle_.notify_all();
        }
        wake_.wait(lock, [this] { return stop_ || stepping_; });
        continue;
      }
      if (queue_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const double wait = queue_.front().due - clock_.Now();
      if (wait > 0.0) {
        wake_.wait_for(lock, std::chrono::duration<double>(std::min(wait, 3600.0)));
        continue;
      }
      Entry entry = PopLocked();
      lock.unlock();
      Run(entry.job);
      entry.job = nullptr;
      lock.lock();
    }
    stepping_ = false;
    idle_.notify_all();
  }

  std::string name_;
  Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits here for tasks, a step or the stop
  std::condition_variable idle_;  // RunDue waits here for the step to end
  std::vector<Entry> queue_;
  std::uint64_t nextSeq_ = 0;
  bool stop_ = false;
  bool stepping_ = false;  // simulated: a RunDue is in progress
  double limit_ = 0.0;     // simulated: run tasks due up to here
  double taskTime_ = 0.0;  // simulated: time of the task running (or of the last step)
  std::thread thread_;     // last: it starts after everything above exists
};

}  // namespace

std::unique_ptr<Scheduler> MakeWorker(std::string name, Clock& clock) {
  return std::make_unique<Worker>(std::move(name), clock);
}

}  // namespace sdk
