// The animator: parameter values, binding clips to objects, and the per-frame step (transitions, time,
// sampling, events).
#include "engine/animation/animator.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/game_object.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Plays a shared, const controller on the component's own object and those below it. Callers set
// parameters or call Play; the per-frame step then binds the clips if needed and, layer by layer,
// picks a transition, advances the time, writes the sampled values and sends the events that were
// passed. Parameter values, layer times and bindings belong to this animator. Writes and events
// can run other code that swaps the controller or changes state, so the step compares generation_
// and the layer's serial afterwards to know when to stop.
constexpr double kExitSlack = 1e-4;  // normalised: frame times are float sums

// Offset within an X, Y, Z triple, used to index a vec3: PositionZ counted from PositionX gives 2.
int Axis(AnimatedChannel c, AnimatedChannel first) {
  return static_cast<int>(c) - static_cast<int>(first);
}

// This and the two tests below rely on each X, Y, Z triple being consecutive in AnimatedChannel.
bool IsPosition(AnimatedChannel c) {
  return c >= AnimatedChannel::PositionX && c <= AnimatedChannel::PositionZ;
}
bool IsRotation(AnimatedChannel c) {
  return c >= AnimatedChannel::RotationX && c <= AnimatedChannel::RotationZ;
}
bool IsScale(AnimatedChannel c) {
  return c >= AnimatedChannel::ScaleX && c <= AnimatedChannel::ScaleZ;
}

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Bool:
      return "a bool";
    case AnimatorParameterType::Float:
      return "a float";
    case AnimatorParameterType::Int:
      return "an int";
    case AnimatorParameterType::Trigger:
      return "a trigger";
  }
  return "?";
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> c) {
  controller(std::move(c));
}

// Takes only the speed and the controller. Parameter values and states start from their defaults,
// and bindings are made anew, since the other animator's point at its own objects.
Animator::Animator(const Animator& other) : ComponentOf<Animator>(other), speed(other.speed) {
  controller(other.controller_);
}

std::string Animator::Who() const {
  return "Animator on " + gameObject().name();
}

// Restarts everything, even when given the same controller. The new generation tells a step
// already running that its layers and values were rebuilt; clearing bound_ makes the next step
// bind again.
void Animator::controller(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  if (controller_) controller_->Seal();
  ++generation_;
  bound_ = false;
  ResetRuntime();
}

// Keeps values_ parallel to the controller's parameters and layers_ parallel to its layers, so an
// index into one is valid in the other. Without a controller both stay empty.
void Animator::ResetRuntime() {
  values_.clear();
  layers_.clear();
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  values_.resize(c.parameters_.size());
  for (size_t i = 0; i < c.parameters_.size(); ++i) {
    const AnimatorParameter& p = c.parameters_[i];
    values_[i].f = p.defaultFloat;
    values_[i].i = p.defaultInt;
    // Triggers share the flag `b` with bools but start unset, whatever their defaultBool says.
    values_[i].b = p.type == AnimatorParameterType::Bool && p.defaultBool;
  }
  layers_.resize(c.layers_.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    int s = c.layers_[l].defaultState;
    if (s >= 0) Enter(l, s, 0.0);
  }
}

// --- parameters -------------------------------------------------------------------------------------

int Animator::ParamIndex(std::string_view name, AnimatorParameterType type, const char* op,
                         bool orTrigger) const {
  // Every failure logs an error and gives -1, on which the setters do nothing and the getters
  // return false or 0.
  if (!controller_) {
    Log::Get().Error(Who() + ": " + op + "(\"" + std::string(name) + "\") with no controller");
    return -1;
  }
  int p = controller_->FindParameter(name);
  if (p < 0) {
    Log::Get().Error(Who() + ": " + op + ": the controller has no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  AnimatorParameterType actual = controller_->parameters_[static_cast<size_t>(p)].type;
  // Only GetBool passes orTrigger, so a pending trigger can be read as a bool but not set through
  // SetBool.
  if (actual != type && !(orTrigger && actual == AnimatorParameterType::Trigger)) {
    Log::Get().Error(Who() + ": " + op + ": parameter \"" + std::string(name) + "\" is " + TypeName(actual));
    return -1;
  }
  return p;
}

void Animator::SetBool(std::string_view name, bool value) {
  int p = ParamIndex(name, AnimatorParameterType::Bool, "SetBool");
  if (p >= 0) values_[static_cast<size_t>(p)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
  int p = ParamIndex(name, AnimatorParameterType::Bool, "GetBool", true);
  return p >= 0 && values_[static_cast<size_t>(p)].b;
}

void Animator::SetFloat(std::string_view name, float value) {
  int p = ParamIndex(name, AnimatorParameterType::Float, "SetFloat");
  if (p >= 0) values_[static_cast<size_t>(p)].f = value;
}

float Animator::GetFloat(std::string_view name) const {
  int p = ParamIndex(name, AnimatorParameterType::Float, "GetFloat");
  return p >= 0 ? values_[static_cast<size_t>(p)].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
  int p = ParamIndex(name, AnimatorParameterType::Int, "SetInteger");
  if (p >= 0) values_[static_cast<size_t>(p)].i = value;
}

int Animator::GetInteger(std::string_view name) const {
  int p = ParamIndex(name, AnimatorParameterType::Int, "GetInteger");
  return p >= 0 ? values_[static_cast<size_t>(p)].i : 0;
}

// The flag stays up until a transition with a Trigger condition on it is taken, or until
// ResetTrigger.
void Animator::SetTrigger(std::string_view name) {
  int p = ParamIndex(name, AnimatorParameterType::Trigger, "SetTrigger");
  if (p >= 0) values_[static_cast<size_t>(p)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  int p = ParamIndex(name, AnimatorParameterType::Trigger, "ResetTrigger");
  if (p >= 0) values_[static_cast<size_t>(p)].b = false;
}

// --- states -----------------------------------------------------------------------------------------

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (!controller_) {
    Log::Get().Error(Who() + ": Play(\"" + std::string(state) + "\") with no controller");
    return;
  }
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Log::Get().Error(Who() + ": Play(\"" + std::string(state) + "\"): no layer " + std::to_string(layer));
    return;
  }
  int s = controller_->FindState(state, layer);
  if (s < 0) {
    Log::Get().Error(Who() + ": Play: no state \"" + std::string(state) + "\" in layer " +
                     std::to_string(layer));
    return;
  }
  // The state changes at once, but objects are written only in the next step. A start of 0.25 in a
  // 2 s clip is 0.5 s in.
  Enter(static_cast<size_t>(layer), s,
        normalizedTime > 0.0f ? normalizedTime : 0.0);  // NaN and < 0 start at 0
}

const std::string& Animator::CurrentStateName(int layer) const {
  // Static, so that a reference to an empty name can be returned.
  static const std::string kNone;
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return kNone;
  int s = layers_[static_cast<size_t>(layer)].state;
  return s >= 0 ? controller_->states_[static_cast<size_t>(s)].name : kNone;
}

// Counts passes and is not wrapped or clamped: 2.5 in a looping state is halfway through the third
// pass, and a state that doesn't loop goes on past 1.
float Animator::NormalizedTime(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
  return static_cast<float>(layers_[static_cast<size_t>(layer)].time);
}

// Equal time and previous mean that no looping exit time counts as crossed before the first
// advance. `entered` lets an event exactly at the start time fire, resetOthers makes Sample
// restore what the last state left behind, and the serial changes even when the same state is
// entered again.
void Animator::Enter(size_t layer, int state, double normalizedTime) {
  LayerRuntime& lr = layers_[layer];
  lr.state = state;
  lr.time = lr.previous = normalizedTime;
  lr.entered = true;
  lr.resetOthers = true;
  ++lr.serial;
}

// --- binding ----------------------------------------------------------------------------------------

void Animator::Bind() {
  // Needs a controller; Step checks that first.
  targets_.clear();
  rotations_.clear();
  curves_.clear();
  bound_ = true;
  const AnimatorController& c = *controller_;
  stateCurves_.assign(c.states_.size(), {});
  size_t total = 0;
  for (const AnimatorState& s : c.states_)
    if (s.clip) total += s.clip->curves().size();
  // Everything the steps use is sized here, so a frame allocates nothing.
  curves_.reserve(total);
  // Upper bounds: a curve adds at most one target, and a target at most one rotation.
  targets_.reserve(total);
  rotations_.reserve(total);
  for (size_t i = 0; i < c.states_.size(); ++i) {
    const AnimatorState& s = c.states_[i];
    // Curves are stored state by state, so a state needs only a start and a count. Two states with
    // 3 and 2 bound curves get {0, 3} and {3, 2}.
    stateCurves_[i].first = static_cast<int>(curves_.size());
    if (s.clip) {
      for (const ClipCurve& cc : s.clip->curves()) {
        int t = BindCurve(cc, *s.clip, s.layer);
        // Holds a pointer into the clip's own curve list, so a clip must not gain curves once an
        // animator has bound it. A curve without a target is left out, which is why the count
        // below comes from the list's size.
        if (t >= 0) curves_.push_back({&cc.curve, t});
      }
    }
    stateCurves_[i].count = static_cast<int>(curves_.size()) - stateCurves_[i].first;
  }
  // All zero between uses; Sample relies on that.
  touched_.assign(targets_.size(), 0);
  missing_.clear();
  missing_.shrink_to_fit();
}

// Gives the index of the target the curve writes to, or -1 after a warning. Curves that drive the
// same value share one target across states and layers, and with it one initial value.
int Animator::BindCurve(const ClipCurve& curve, const AnimationClip& clip, int layer) {
  // One line per clip and path or property, however many curves or states share it.
  auto reportOnce = [&](const std::string& what, const std::string& line) {
    for (const Missing& m : missing_)
      if (m.clip == &clip && *m.what == what) return;
    // Keeps the address of `what`, so callers must pass a string that lives in the clip, such as
    // curve.path, and not a temporary.
    missing_.push_back({&clip, &what});
    Log::Get().Warning(line);
  };
  GameObject* o = gameObject().FindDescendant(curve.path);
  if (!o) {
    reportOnce(curve.path,
               Who() + ": clip " + clip.name() + " animates \"" + curve.path + "\", which is not below it");
    return -1;
  }
  Component* component = nullptr;
  int property = -1;
  if (curve.channel == AnimatedChannel::ComponentFloat) {
    // The first component that passes the type filter and knows the property wins.
    for (const auto& cp : o->components()) {
      if (curve.matches && !curve.matches(*cp)) continue;
      int p = cp->AnimatedProperty(curve.property);
      if (p >= 0) {
        component = cp.get();
        property = p;
        break;
      }
    }
    if (!component) {
      reportOnce(curve.property, Who() + ": clip " + clip.name() + " animates \"" + curve.property +
                                     "\" of \"" + curve.path + "\", which no component there exposes");
      return -1;
    }
  }
  // One bit per layer in 32 bits, so the layer must be 0 to 31. A target used by layers 0 and 2
  // ends up with 1 | 4 = 5.
  const uint32_t bit = 1u << static_cast<unsigned>(layer);
  for (size_t i = 0; i < targets_.size(); ++i) {
    Target& t = targets_[i];
    if (t.object.get() == o && t.channel == curve.channel && t.component == component &&
        t.property == property) {
      t.layers |= bit;
      return static_cast<int>(i);
    }
  }
  Target t;
  t.object = o;
  t.component = component;
  t.property = property;
  t.channel = curve.channel;
  t.layers = bit;
  const Transform& tf = o->transform();
  // The initial value is what the object holds at binding time, that is, in the first step after
  // the controller was set. Sample returns to it when a state doesn't animate this target.
  if (IsPosition(curve.channel)) {
    t.initial = tf.localPosition[Axis(curve.channel, AnimatedChannel::PositionX)];
  } else if (IsScale(curve.channel)) {
    t.initial = tf.localScale[Axis(curve.channel, AnimatedChannel::ScaleX)];
  } else if (IsRotation(curve.channel)) {
    // The three angles of an object share one entry, so an axis without a curve keeps its angle
    // from binding time when the rotation is put together.
    for (size_t r = 0; r < rotations_.size() && t.rotation < 0; ++r)
      if (rotations_[r].object.get() == o) t.rotation = static_cast<int>(r);
    if (t.rotation < 0) {
      rotations_.push_back({ObjectRef(o), glm::degrees(glm::eulerAngles(tf.localRotation)), false});
      t.rotation = static_cast<int>(rotations_.size()) - 1;
    }
    t.initial =
        rotations_[static_cast<size_t>(t.rotation)].euler[Axis(curve.channel, AnimatedChannel::RotationX)];
  } else if (curve.channel == AnimatedChannel::Active) {
    t.initial = o->activeSelf() ? 1.0f : 0.0f;
  } else {
    t.hasInitial = false;  // a component float has no getter to read it from
  }
  targets_.push_back(t);
  return static_cast<int>(targets_.size()) - 1;
}

// --- the step ---------------------------------------------------------------------------------------

void Animator::OnAnimationUpdate() {
  Step(time().DeltaTime());
}

void Animator::Step(float dt) {
  if (!controller_) return;
  // Held for the whole step: an event may replace the controller, and the step still reads its clips.
  std::shared_ptr<const AnimatorController> hold = controller_;
  if (!bound_) Bind();
  const uint32_t generation = generation_;
  // Layers run in order, so where two drive the same target the later one's value stays.
  for (size_t l = 0; l < layers_.size(); ++l)
    if (!StepLayer(l, dt, generation)) return;
}

// False ends the whole step, because the controller was replaced or the animator is no longer
// active; true lets the next layer run. The transition is chosen on the time reached in the last
// step, and a state entered here already advances by dt.
bool Animator::StepLayer(size_t layer, float dt, uint32_t generation) {
  const AnimatorController& c = *controller_;
  int taken = PickTransition(layer);
  if (taken >= 0) {
    const AnimatorTransition& t = c.transitions_[static_cast<size_t>(taken)];
    // Only the taken transition's triggers are used up; others stay pending. A trigger used by one
    // layer is gone for the layers after it in the same step.
    for (const AnimatorCondition& cond : t.conditions)
      if (cond.mode == AnimatorConditionMode::Trigger) values_[static_cast<size_t>(cond.parameter)].b = false;
    Enter(layer, t.to, 0.0);
  }
  LayerRuntime& lr = layers_[layer];
  if (lr.state < 0) return true;
  const AnimatorState& s = c.states_[static_cast<size_t>(lr.state)];
  float rate = s.speed * speed;
  if (s.speedParameter >= 0) rate *= values_[static_cast<size_t>(s.speedParameter)].f;
  if (!(rate > 0.0f)) rate = 0.0f;  // no reverse playback; NaN stands still
  // A state without a clip counts as 1 s long, so at rate 1 its exit times are in seconds.
  const double length = s.clip ? static_cast<double>(s.clip->length()) : 1.0;
  lr.previous = lr.time;
  // Time is in clip lengths: 0.1 s at rate 2 in a 0.5 s clip adds 0.4.
  lr.time += static_cast<double>(dt) * static_cast<double>(rate) / length;
  // Sampling comes before the events, so their receivers find the objects already posed.
  if (!Sample(layer, generation) || !isActiveAndEnabled())
    return false;  // a clip may switch its own object off
  return FireEvents(layer, generation);
}

// Any-state transitions come before the state's own, and within each list the first that passes
// wins. It changes nothing; StepLayer clears the triggers.
int Animator::PickTransition(size_t layer) const {
  const AnimatorController& c = *controller_;
  const LayerRuntime& lr = layers_[layer];
  auto passes = [&](const AnimatorTransition& t) {
    if (t.hasExitTime && !ExitReached(t, lr)) return false;
    for (const AnimatorCondition& cond : t.conditions)
      if (!Holds(cond)) return false;
    return true;
  };
  for (int i : c.layers_[layer].anyTransitions) {
    const AnimatorTransition& t = c.transitions_[static_cast<size_t>(i)];
    // Otherwise a condition that stays true would enter the same state again in every step.
    if (!t.canTransitionToSelf && t.to == lr.state) continue;
    if (passes(t)) return i;
  }
  // A layer with no state can only leave through an any-state transition, and only one without an
  // exit time, as ExitReached is false there.
  if (lr.state < 0) return -1;
  for (int i : c.states_[static_cast<size_t>(lr.state)].transitions)
    if (passes(c.transitions_[static_cast<size_t>(i)])) return i;
  return -1;
}

// Greater and Less compare an int parameter as a float against `threshold`; Equals and NotEquals
// look only at the int value and intThreshold.
bool Animator::Holds(const AnimatorCondition& c) const {
  const Value& v = values_[static_cast<size_t>(c.parameter)];
  bool isInt = controller_->parameters_[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
  switch (c.mode) {
    case AnimatorConditionMode::True:
      return v.b;
    case AnimatorConditionMode::False:
      return !v.b;
    case AnimatorConditionMode::Trigger:
      return v.b;
    case AnimatorConditionMode::Greater:
      return isInt ? static_cast<float>(v.i) > c.threshold : v.f > c.threshold;
    case AnimatorConditionMode::Less:
      return isInt ? static_cast<float>(v.i) < c.threshold : v.f < c.threshold;
    case AnimatorConditionMode::Equals:
      return v.i == c.intThreshold;
    case AnimatorConditionMode::NotEquals:
      return v.i != c.intThreshold;
  }
  return false;
}

bool Animator::ExitReached(const AnimatorTransition& t, const LayerRuntime& lr) const {
  if (lr.state < 0) return false;
  const AnimatorState& s = controller_->states_[static_cast<size_t>(lr.state)];
  const double e = t.exitTime;
  // Stays true in every later step, so a transition whose conditions hold only afterwards can
  // still be taken. The slack lets 0.99995 pass for an exit at 1.
  if (!s.loop) return lr.time + kExitSlack >= e;
  // Looping: only when the last advance crossed e, e + 1, e + 2, ...; the slack shifts both ends alike so
  // that a crossing counts exactly once.
  const double lo = lr.previous + kExitSlack;
  const double hi = lr.time + kExitSlack;
  double next = e;
  // The first of e + 1, e + 2, ... beyond lo. With e = 0.75 and lo = 1.8 it is 0.75 + 1 + 1 =
  // 2.75, which counts if hi has reached 2.8 but not at 2.7.
  if (next <= lo) next = e + std::floor(lo - e) + 1.0;
  return next <= hi;
}

// Applies one number to one target. Position and scale read the vector first, so axes without a
// curve keep their current value.
void Animator::Write(Target& t, float value) {
  GameObject* o = t.object.get();
  if (!o) return;  // destroyed since binding
  if (IsPosition(t.channel)) {
    glm::vec3 p = o->localPosition();
    p[Axis(t.channel, AnimatedChannel::PositionX)] = value;
    o->localPosition(p);
  } else if (IsScale(t.channel)) {
    glm::vec3 sc = o->localScale();
    sc[Axis(t.channel, AnimatedChannel::ScaleX)] = value;
    o->localScale(sc);
  } else if (IsRotation(t.channel)) {
    // Only noted here; Sample sets the object's rotation once all its angles are in.
    RotationTarget& r = rotations_[static_cast<size_t>(t.rotation)];
    r.euler[Axis(t.channel, AnimatedChannel::RotationX)] = value;
    r.dirty = true;
  } else if (t.channel == AnimatedChannel::Active) {
    // Can run other components' code, so callers must check the generation after a write.
    o->SetActive(value >= 0.5f);
  } else if (t.component) {
    t.component->SetAnimatedValue(t.property, value);
  }
}

// Writes the layer's pose at its current time. Returns false as soon as a write has replaced the
// controller; `lr` must not be used after that, since layers_ was rebuilt.
bool Animator::Sample(size_t layer, uint32_t generation) {
  LayerRuntime& lr = layers_[layer];
  const AnimatorState& s = controller_->states_[static_cast<size_t>(lr.state)];
  const StateCurves sc = stateCurves_[static_cast<size_t>(lr.state)];
  // Activation changes run other components' code, which may replace the controller or rebind.
  auto unchanged = [&] { return generation_ == generation; };
  // On entry, targets that this layer animates in other states but not in this one go back to
  // their initial value. If one state moves X and Y and the next only X, Y is put back here.
  if (lr.resetOthers) {
    lr.resetOthers = false;
    const uint32_t bit = 1u << static_cast<unsigned>(layer);
    // Marks the targets the new state drives, so the loop below passes over them; the marks are
    // removed again after it.
    for (int i = sc.first; i < sc.first + sc.count; ++i) touched_[static_cast<size_t>(curves_[i].target)] = 1;
    for (size_t i = 0; i < targets_.size(); ++i) {
      Target& t = targets_[i];
      if (touched_[i] || !(t.layers & bit) || !t.hasInitial) continue;
      Write(t, t.initial);
      if (!unchanged()) return false;
    }
    for (int i = sc.first; i < sc.first + sc.count; ++i) touched_[static_cast<size_t>(curves_[i].target)] = 0;
  }
  if (s.clip) {
    // A time of 2.25 becomes 0.25 in a looping state and 1.0, the clip's end, otherwise; in a 2 s
    // clip that samples at 0.5 s or 2 s.
    const double time = s.loop ? lr.time - std::floor(lr.time) : std::min(lr.time, 1.0);
    const float clipTime = static_cast<float>(time * static_cast<double>(s.clip->length()));
    for (int i = sc.first; i < sc.first + sc.count; ++i) {
      const BoundCurve& bc = curves_[static_cast<size_t>(i)];
      Write(targets_[static_cast<size_t>(bc.target)], bc.curve->Evaluate(clipTime));
      if (!unchanged()) return false;
    }
  }
  // After all the curves, so that an object gets one quaternion from its three angles and not a
  // half-updated one per axis.
  for (RotationTarget& r : rotations_) {
    if (!r.dirty) continue;
    r.dirty = false;
    if (GameObject* o = r.object.get()) o->localRotation(glm::quat(glm::radians(r.euler)));
  }
  return true;
}

// Sends the events after `from` up to and including `to`, so one on the border of two steps fires
// once. A looping step from 0.9 to 1.2 in a 1 s clip covers an event at 0.95 s and then, in the
// next pass, one at 0.1 s.
bool Animator::FireEvents(size_t layer, uint32_t generation) {
  LayerRuntime& lr = layers_[layer];
  const bool inclusive = lr.entered;  // the entry time itself counts once, on the first step
  lr.entered = false;
  const AnimatorState& s = controller_->states_[static_cast<size_t>(lr.state)];
  if (!s.clip || s.clip->events().empty()) return true;
  const std::vector<AnimationEvent>& events = s.clip->events();
  const double length = s.clip->length();
  double from = lr.previous;
  double to = lr.time;
  double firstPass = 0.0;
  double lastPass = 0.0;
  if (s.loop) {
    lastPass = std::floor(to);
    // Starts one pass early because an event at the clip's full length falls on the next whole
    // number: the one of pass 1 lies at 2.0, where a state entered at exactly 2.0 must still find
    // it. When the cap applies, the oldest passes are dropped.
    firstPass = std::max(std::floor(from) - 1.0, lastPass - (kMaxPassesPerStep - 1));
  } else {
    // Once both ends are 1 the window is empty, so an event at the clip's end doesn't repeat while
    // the state holds its last pose.
    from = std::min(from, 1.0);
    to = std::min(to, 1.0);
  }
  const uint32_t serial = lr.serial;
  // Counted, not stepped: past 2^53 (a clip sped up without bound) adding 1.0 leaves a double unchanged.
  const int passes = lastPass - firstPass < kMaxPassesPerStep ? static_cast<int>(lastPass - firstPass) + 1
                                                              : kMaxPassesPerStep;
  for (int k = 0; k < passes; ++k) {
    // Counts up to lastPass: with 3 passes and lastPass 5 it takes 3, 4, 5.
    const double pass = lastPass - (passes - 1 - k);
    for (const AnimationEvent& e : events) {
      // An event at 0.5 s of a 2 s clip lies at 3.25 in pass 3.
      const double at = pass + static_cast<double>(e.time) / length;
      if (at < from || (!inclusive && at <= from)) continue;
      // Relies on the clip's events being sorted by time.
      if (at > to) break;
      gameObject().SendMessage(e.function);
      // The receiver may have stopped us, moved us to another state or replaced the controller.
      if (generation_ != generation || !isActiveAndEnabled()) return false;
      // The old state's remaining events are dropped, but the other layers still run; the new
      // state is first sampled in the next step.
      if (layers_[layer].serial != serial) return true;
    }
  }
  return true;
}

}  // namespace engine
