// Component base: enable flag, delayed calls and waiting routines.
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <string>

namespace engine {

// Keeps a component's delayed calls and routines in lists that StepRoutinesAndTimers checks
// against the engine's clock, timers first. Invoke and StartRoutine report the component to its
// scene through MarkBusy before they add an entry. While routines are being resumed, a flag makes
// StopAllRoutines set them aside instead of freeing them.
Component::~Component() = default;

Scene& Component::scene() const {
  return gameObject_->scene();
}
Engine& Component::engine() const {
  return gameObject_->engine();
}
const Time& Component::time() const {
  return gameObject_->engine().time();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Raised ahead of the return below, so the scene is told even when the object is inactive or not
  // yet awake.
  if (on && gameObject_) gameObject_->scene().startsPending_ = true;
  if (!gameObject_ || !awoken_ || !gameObject_->activeInHierarchy() || destroyed_) return;
  // enabledCalled_ pairs the two calls and changes before the handler runs, so a handler that
  // switches enabled again sees the current state.
  if (on && !enabledCalled_) {
    enabledCalled_ = true;
    OnEnable();
  } else if (!on && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

bool Component::CallMethod(std::string_view) {
  return false;
}

void Component::Inject(Container&) {}

void Component::MarkBusy() {
  if (!busy_) gameObject_->scene().MarkBusy(*this);
}

void Component::Invoke(std::string_view name, float seconds) {
  MarkBusy();
  timers_.push_back({name, engine().time().time + static_cast<double>(seconds)});
}

void Component::CancelInvoke() {
  timers_.clear();
}

bool Component::IsInvoking(std::string_view name) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.name == name; });
}

void Component::StartRoutine(Routine routine) {
  if (routine.Done()) return;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Get().Error("StartRoutine on an inactive object " +
                     (gameObject_ ? gameObject_->name() : std::string("?")) + "; activate the object first");
    return;
  }
  // Not in routines_ yet: one that finishes without waiting is never scheduled or listed.
  routine.handle().resume();  // runs up to its first wait
  if (routine.Done()) return;
  RunningRoutine r{std::move(routine), 0, 0};
  ScheduleRoutine(r);
  MarkBusy();
  routines_.push_back(std::move(r));
}

void Component::StopAllRoutines() {
  if (steppingRoutines_) {
    // A routine can't be freed while it runs: keep them until the running one has suspended.
    for (auto& r : routines_) stopped_.push_back(std::move(r));
    routines_.clear();
  } else {
    routines_.clear();
  }
}

int Component::RunningRoutines() const {
  return static_cast<int>(routines_.size());
}

void Component::ScheduleRoutine(RunningRoutine& r) {
  const Time& t = engine().time();
  const RoutineWait& w = r.routine.handle().promise().wait;
  // At time 2.0 in frame 100, a 0.5 s wait gives resumeAt 2.5 and resumeFrame 101. With nextFrame
  // the time is 0.0, which leaves only the frame test to hold it back.
  r.resumeAt = w.nextFrame ? 0.0 : t.time + static_cast<double>(w.seconds);
  r.resumeFrame = t.frameCount + 1;
}

// Frame times are sums of floats: allow a hair so that a 0.3 s wait at 60 fps takes 18 frames, not 19.
constexpr double kTimeSlack = 1e-6;

void Component::StepRoutinesAndTimers() {
  const Time& t = engine().time();
  // Delayed calls due now, in order of scheduling; calls may schedule more (heard on a later frame).
  if (!timers_.empty()) {
    size_t n = timers_.size();
    // n shrinks with each removal, so calls appended meanwhile stay beyond it. The size test
    // covers a called method that empties the list with CancelInvoke.
    for (size_t i = 0; i < n && i < timers_.size();) {
      if (timers_[i].due <= t.time + kTimeSlack) {
        std::string_view name = timers_[i].name;
        // Removed before the call, which may itself grow or clear timers_.
        timers_.erase(timers_.begin() + static_cast<long>(i));
        --n;
        if (!CallMethod(name))
          Log::Get().Error("Invoke: " + gameObject_->name() + " has no operation " + std::string(name));
        if (destroyed_ || !gameObject_->activeInHierarchy()) return;
      } else {
        ++i;
      }
    }
  }
  steppingRoutines_ = true;
  // A routine started during this pass is appended and reached, but its resumeFrame is the next
  // frame, so it is not resumed twice.
  for (size_t i = 0; i < routines_.size();) {
    RunningRoutine& r = routines_[i];
    bool due = t.frameCount >= r.resumeFrame && t.time + kTimeSlack >= r.resumeAt;
    if (!due) {
      ++i;
      continue;
    }
    Routine::Handle h = r.routine.handle();
    h.resume();
    // The resumed code may have cleared or reallocated routines_, so r is not used again: the
    // entry is looked up by index and checked against the saved handle.
    if (i >= routines_.size() || routines_[i].routine.handle() != h) break;  // stopped while running
    RunningRoutine& again = routines_[i];
    if (again.routine.Done()) {
      routines_.erase(routines_.begin() + static_cast<long>(i));
    } else {
      ScheduleRoutine(again);
      ++i;
    }
  }
  steppingRoutines_ = false;
  stopped_.clear();
}

}  // namespace engine
