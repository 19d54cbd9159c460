// The main-thread hand-off.
#include "sdk/dispatch/main_thread_queue.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"

#include <exception>
#include <string>

namespace sdk {

// Collects posted work in jobs_ under the mutex, then Drain swaps that list into running_ and runs
// it unlocked. The two vectors trade storage at each swap, so both reserve it up front.
MainThreadQueue::MainThreadQueue() {
  jobs_.reserve(kReserved);
  running_.reserve(kReserved);
}

void MainThreadQueue::Post(Job job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back({std::move(job), nullptr, nullptr});
}

void MainThreadQueue::Post(Call call, std::shared_ptr<void> context) {
  std::lock_guard lock(mutex_);
  jobs_.push_back({Job(), call, std::move(context)});
}

std::size_t MainThreadQueue::Drain() {
  ENGINE_ASSERT(!draining_, "MainThreadQueue::Drain called from one of its own jobs");
  {
    std::lock_guard lock(mutex_);
    if (jobs_.empty()) return 0;
    // running_ is empty here, so jobs_ starts afresh: a job that posts neither deadlocks on the
    // mutex nor invalidates the loop below.
    running_.swap(jobs_);
  }
  draining_ = true;
  const std::size_t count = running_.size();
  for (Entry& entry : running_) {
    try {
      if (entry.job) {
        entry.job();
      } else if (entry.call) {
        entry.call(entry.context);
      }
    } catch (const std::exception& e) {
      engine::Log::Get().Error(std::string("sdk: a main-thread continuation failed: ") + e.what());
    } catch (...) {
      engine::Log::Get().Error("sdk: a main-thread continuation failed with an unknown exception");
    }
  }
  // Releases captured state and contexts on the draining thread, outside the mutex, and keeps the
  // capacity.
  running_.clear();
  draining_ = false;
  return count;
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

}  // namespace sdk
