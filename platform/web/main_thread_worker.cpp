// The SDK scheduler of the browser build: a page has one thread (more need cross-origin isolation), so an
// SDK's tasks run on the main thread from a browser timer set for the earliest one. Same ordering as the
// threaded worker: by due time, then by order of posting.
#include "engine/core/log.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/worker.h"

#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

namespace sdk {

namespace {

class MainThreadWorker final : public Scheduler {
 public:
  MainThreadWorker(std::string name, Clock& clock) : name_(std::move(name)), clock_(clock) {
    clock_.Attach(*this);
  }

  ~MainThreadWorker() override {
    if (timer_) emscripten_clear_timeout(timer_);
    clock_.Detach(*this);
  }

  double Now() const override { return clock_.IsSimulated() && running_ ? taskTime_ : clock_.Now(); }

  void PostAt(double due, Job job) override {
    queue_.push_back({due, nextSeq_++, std::move(job)});
    std::push_heap(queue_.begin(), queue_.end(), Later);
    Arm();
  }

  bool IsCurrent() const override { return running_; }
  const Clock& GetClock() const override { return clock_; }

 protected:
  void RunDue(double t) override {
    RunUntil(t);
    taskTime_ = std::max(taskTime_, t);
  }

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    Job job;
  };
  static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

  // A simulated clock moves only through RunDue; a real one needs a timer for the earliest task.
  void Arm() {
    if (clock_.IsSimulated() || running_ || queue_.empty()) return;
    const double due = queue_.front().due;
    if (timer_ && armedFor_ <= due) return;
    if (timer_) emscripten_clear_timeout(timer_);
    armedFor_ = due;
    timer_ = emscripten_set_timeout(&MainThreadWorker::OnTimer, std::max(0.0, (due - clock_.Now()) * 1000.0),
                                    this);
  }

  static void OnTimer(void* self) {
    auto& worker = *static_cast<MainThreadWorker*>(self);
    worker.timer_ = 0;
    worker.RunUntil(worker.clock_.Now());
    worker.Arm();
  }

  void RunUntil(double t) {
    running_ = true;
    // Tasks posted by a task for a time up to `t` run in the same pass, as on the threaded worker.
    while (!queue_.empty() && queue_.front().due <= t) {
      std::pop_heap(queue_.begin(), queue_.end(), Later);
      Entry entry = std::move(queue_.back());
      queue_.pop_back();
      taskTime_ = std::max(taskTime_, entry.due);
      try {
        entry.job();
      } catch (const std::exception& e) {
        engine::Log::Get().Error("sdk worker " + name_ + ": a task failed: " + e.what());
      } catch (...) {
        engine::Log::Get().Error("sdk worker " + name_ + ": a task failed with an unknown exception");
      }
    }
    running_ = false;
  }

  std::string name_;
  Clock& clock_;
  std::vector<Entry> queue_;
  std::uint64_t nextSeq_ = 0;
  bool running_ = false;
  double taskTime_ = 0.0;  // simulated: time of the task running (or of the last step)
  long timer_ = 0;         // the browser timer armed for `armedFor_`, 0: none
  double armedFor_ = 0.0;
};

}  // namespace

std::unique_ptr<Scheduler> MakeWorker(std::string name, Clock& clock) {
  return std::make_unique<MainThreadWorker>(std::move(name), clock);
}

}  // namespace sdk
