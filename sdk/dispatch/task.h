// An asynchronous answer of an SDK (a fetch, a dependency check): it ends once, completed with a
// result, faulted with a message or canceled, and runs its continuations on the main thread.
#pragma once

#include "engine/core/assert.h"
#include "sdk/dispatch/main_thread_queue.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

template <class T>
class TaskSource;

// A copyable handle; all copies see the same task. T may be void.
template <class T>
class Task {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  using Continuation = std::function<void(const Task&)>;

  // True once the task has ended in any way (completed, faulted or canceled).
  bool IsCompleted() const { return State() != Status::Running; }
  bool IsCompletedSuccessfully() const { return State() == Status::Completed; }
  bool IsFaulted() const { return State() == Status::Faulted; }
  bool IsCanceled() const { return State() == Status::Canceled; }
  // The fault's message; empty unless faulted.
  std::string Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }
  // The result of a task that completed successfully.
  template <class U = T>
  requires(!std::is_void_v<U>) const U& Result() const {
    std::lock_guard lock(state_->mutex);
    ENGINE_ASSERT(state_->status == Status::Completed,
                  "Task::Result read before the task completed successfully");
    return *state_->result;
  }

  // Runs `then` on the main thread, through the SDK's hand-off, once the task has ended (at the next
  // drain if it has already ended). Any thread.
  void ContinueOnMainThread(Continuation then) const {
    std::unique_lock lock(state_->mutex);
    if (state_->status == Status::Running) {
      state_->continuations.push_back(std::move(then));
      return;
    }
    lock.unlock();
    Schedule(state_, std::move(then));
  }

 private:
  friend class TaskSource<T>;
  enum class Status { Running, Completed, Faulted, Canceled };
  struct Shared {
    explicit Shared(MainThreadQueue& q) : queue(q) {}
    MainThreadQueue& queue;
    mutable std::mutex mutex;
    Status status = Status::Running;
    std::optional<Stored> result;
    std::string error;
    std::vector<Continuation> continuations;
  };

  explicit Task(std::shared_ptr<Shared> state) : state_(std::move(state)) {}

  Status State() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }

  static void Schedule(const std::shared_ptr<Shared>& state, Continuation then) {
    state->queue.Post([state, then = std::move(then)] { then(Task(state)); });
  }

  std::shared_ptr<Shared> state_;
};

// The SDK's side of a task: the first of SetResult, SetFault and SetCanceled ends it; later calls
// do nothing. Any thread.
template <class T>
class TaskSource {
  using Shared = typename Task<T>::Shared;
  using Status = typename Task<T>::Status;

 public:
  explicit TaskSource(MainThreadQueue& queue) : state_(std::make_shared<Shared>(queue)) {}

  Task<T> GetTask() const { return Task<T>(state_); }

  template <class... Args>
  bool SetResult(Args&&... args) {
    return End(Status::Completed, {}, std::forward<Args>(args)...);
  }
  bool SetFault(std::string message) { return End(Status::Faulted, std::move(message)); }
  bool SetCanceled() { return End(Status::Canceled, {}); }

 private:
  template <class... Args>
  bool End(Status status, std::string error, Args&&... args) {
    std::vector<typename Task<T>::Continuation> continuations;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != Status::Running) return false;
      if (status == Status::Completed) state_->result.emplace(std::forward<Args>(args)...);
      state_->status = status;
      state_->error = std::move(error);
      continuations.swap(state_->continuations);
    }
    for (auto& then : continuations) Task<T>::Schedule(state_, std::move(then));
    return true;
  }

  std::shared_ptr<Shared> state_;
};

}  // namespace sdk
