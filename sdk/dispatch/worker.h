// The threaded scheduler that each SDK keeps: one thread of its own per SDK.
#pragma once

#include "sdk/dispatch/scheduler.h"

#include <memory>
#include <string>

namespace sdk {

class Clock;

// A scheduler with a thread of its own, named for log lines. On a simulated clock its tasks run only
// inside SimClock::RunUntil; otherwise each runs when the steady clock reaches its time. Destroy it
// from outside its own tasks; tasks not yet run are then dropped.
std::unique_ptr<Scheduler> MakeWorker(std::string name, Clock& clock);

}  // namespace sdk
