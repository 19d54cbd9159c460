// The SDK threads: simulated and real-time workers, the main-thread hand-off and tasks.
#include "engine/core/log.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/task.h"
#include "sdk/dispatch/worker.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Checks the order, thread and time stamp of work handed to the SDK's threads. A worker runs
// posted tasks on a thread of its own: under SimClock when the test calls RunUntil, under
// RealClock as real time passes. Results come back through MainThreadQueue, whose jobs run when
// the main thread calls Drain. TaskSource and Task join the two: a worker ends the source, and the
// task's continuations wait in the queue for the next drain. Recorder collects what ran under a
// lock, since tasks add to it from the worker's thread while the test reads it from the main one.
struct Ran {
  std::string label;
  double time;
  std::thread::id thread;
  bool operator==(const Ran& o) const { return label == o.label && time == o.time && thread == o.thread; }
};

class Recorder {
 public:
  void Add(sdk::Scheduler& s, std::string label) {
    std::lock_guard lock(mutex_);
    ran_.push_back({std::move(label), s.Now(), std::this_thread::get_id()});
  }
  // Hands over the list and leaves an empty one, so each check sees just what ran since the
  // previous Take.
  std::vector<Ran> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ran_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<Ran> ran_;
};

TEST(SimulatedWorker, RunsDueTasksInTimeThenPostingOrderOnItsThreadOnlyInsideRunUntil) {
  sdk::SimClock clock;
  auto worker = sdk::MakeWorker("test", clock);
  Recorder rec;
  sdk::Scheduler& w = *worker;
  std::thread::id workerThread;
  // Posted out of time order on purpose: A is posted first but is due last of these four, and B
  // and C share 0.2 so that posting order has to break the tie.
  w.PostAt(0.5, [&] { rec.Add(w, "A"); });
  w.PostAt(0.2, [&] { rec.Add(w, "B"); });
  w.PostAt(0.2, [&] { rec.Add(w, "C"); });
  w.PostAt(0.1, [&] {
    // Written on the worker's thread and read by the test after RunUntil, which must therefore not
    // return before the due tasks have finished.
    workerThread = std::this_thread::get_id();
    rec.Add(w, "start");
    // Stamped with the task's own time, not the frame's.
    w.PostAfter(0.05, [&] { rec.Add(w, "D"); });
    // Due at 0.1 + 1.0 = 1.1, counted from this task's own time, so it is still waiting after
    // RunUntil(1.0) and runs in RunUntil(2.0).
    w.PostAfter(1.0, [&] { rec.Add(w, "E"); });
  });

  clock.RunUntil(0.05);
  EXPECT_TRUE(rec.Take().empty());

  // Runs four tasks: start at 0.1, D at 0.15, then B and C at 0.2. D is posted while this call is
  // under way and still goes ahead of B, so tasks added by a running task must join the same
  // ordering.
  clock.RunUntil(0.3);
  const std::vector<Ran> first = rec.Take();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NE(workerThread, std::this_thread::get_id());
  // Times are compared exactly, so the expected ones are written as the same sums the scheduler
  // makes: in doubles 0.1 + 0.05 is not equal to 0.15.
  EXPECT_EQ(first, (std::vector<Ran>{{"start", 0.1, workerThread},
                                     {"D", 0.1 + 0.05, workerThread},
                                     {"B", 0.2, workerThread},
                                     {"C", 0.2, workerThread}}));

  clock.RunUntil(1.0);
  EXPECT_EQ(rec.Take(), (std::vector<Ran>{{"A", 0.5, workerThread}}));
  // From the main thread, Now() is the frame's time.
  EXPECT_EQ(w.Now(), 1.0);
  clock.RunUntil(2.0);
  EXPECT_EQ(rec.Take(), (std::vector<Ran>{{"E", 0.1 + 1.0, workerThread}}));
}

TEST(SimulatedWorker, TimeNeverGoesBackAndLateTasksRunAtTheCurrentStep) {
  sdk::SimClock clock;
  auto worker = sdk::MakeWorker("test", clock);
  Recorder rec;
  clock.RunUntil(5.0);
  clock.RunUntil(3.0);  // ignored: time stays at 5
  EXPECT_EQ(clock.Now(), 5.0);
  worker->PostAt(1.0, [&] { rec.Add(*worker, "late"); });
  // Time does not move here, yet the overdue task runs and is stamped 5.0, not the 1.0 it was
  // posted for.
  clock.RunUntil(5.0);
  const std::vector<Ran> ran = rec.Take();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].time, 5.0);
}

TEST(RealTimeWorker, RunsTasksOnItsOwnThreadInPostingOrder) {
  sdk::RealClock clock;
  auto worker = sdk::MakeWorker("test", clock);
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<std::thread::id> done;
  // Read once and used for both tasks: with equal due times, posting order alone decides which
  // goes first.
  const double due = worker->Now() + 0.01;
  worker->PostAt(due, [&] {
    std::lock_guard lock(mutex);
    order.push_back("first");
  });
  worker->PostAt(due, [&] {
    {
      std::lock_guard lock(mutex);
      order.push_back("second");
    }
    // Set by the second task after it lets go of the lock; the main thread waits for this before
    // it reads the order.
    done.set_value(std::this_thread::get_id());
  });
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(future.get(), std::this_thread::get_id());
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST(Worker, ATaskThatThrowsIsLoggedAndTheWorkerGoesOn) {
  engine::LogCapture log;
  sdk::SimClock clock;
  auto worker = sdk::MakeWorker("thrower", clock);
  bool after = false;
  worker->Post([] { throw std::runtime_error("boom"); });
  worker->Post([&] { after = true; });
  // A step to the time the clock already shows is enough to run tasks posted without a delay.
  clock.RunUntil(0.0);
  EXPECT_TRUE(after);
  EXPECT_EQ(log.Count("sdk worker thrower: a task failed: boom"), 1);
}

TEST(MainThreadQueue, DrainRunsWhatWasPostedBeforeItAndSurvivesAThrowingJob) {
  engine::LogCapture log;
  sdk::MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  queue.Post([] { throw std::runtime_error("bad"); });
  queue.Post([&] {
    ran.push_back(2);
    queue.Post([&] { ran.push_back(3); });  // waits for the next drain
  });
  // The count takes in the job that threw: three were waiting and three were taken, though only 1
  // and 2 reached the list. The job posted during the drain is not counted and stays pending.
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.Count("a main-thread continuation failed: bad"), 1);
  EXPECT_EQ(queue.Pending(), 1u);
  queue.Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(Task, ContinuationsRunOnTheMainThreadAtDrainWhetherAttachedBeforeOrAfterTheEnd) {
  sdk::SimClock clock;
  sdk::MainThreadQueue queue;
  auto worker = sdk::MakeWorker("test", clock);
  sdk::TaskSource<int> source(queue);
  sdk::Task<int> task = source.GetTask();
  std::vector<std::string> seen;
  const auto mainThread = std::this_thread::get_id();
  task.ContinueOnMainThread([&](const sdk::Task<int>& t) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    seen.push_back("before:" + std::to_string(t.Result()));
  });
  // The lambda holds its own copy of the source, and ending that copy ends the task obtained
  // earlier, so copies share one state.
  worker->PostAfter(0.1, [source]() mutable {
    source.SetResult(7);
    source.SetFault("too late");  // the first end wins
  });
  clock.RunUntil(0.1);
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_FALSE(task.IsFaulted());
  EXPECT_TRUE(seen.empty());  // only the drain runs continuations
  // Attached to a task that has already ended, this still waits for the drain and runs after the
  // one attached earlier.
  task.ContinueOnMainThread(
      [&](const sdk::Task<int>& t) { seen.push_back("after:" + std::to_string(t.Result())); });
  queue.Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"before:7", "after:7"}));

  sdk::TaskSource<void> failing(queue);
  // Ended before GetTask is called: a task fetched late reports the fault and its text all the
  // same.
  failing.SetFault("no answer");
  const sdk::Task<void> failed = failing.GetTask();
  EXPECT_TRUE(failed.IsCompleted());
  EXPECT_TRUE(failed.IsFaulted());
  EXPECT_EQ(failed.Error(), "no answer");
}

}  // namespace
