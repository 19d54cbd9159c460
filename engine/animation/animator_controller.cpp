// Animator controllers: building and checking the state machine data.
#include "engine/animation/animator_controller.h"

#include "engine/core/assert.h"

namespace engine {

// Builds the state machine as flat vectors of parameters, states and transitions that refer to
// each other by index. Each adder appends an entry, and the state and transition adders return a
// small builder holding the controller's address and that index, through which chained calls edit
// the entry in place. Names are turned into indices during building, so whatever a call refers to
// must already be there. Builder calls and adders alike pass through CheckOpen, which ends editing
// once Seal has run. The constructor supplies the single layer, with default state -1 until a
// state is added.
AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {
  layers_.push_back({"Base Layer", -1, {}, {}});
}

void AnimatorController::CheckOpen() const {
  ENGINE_ASSERT(!sealed_, "AnimatorController: finish building it before handing it to an animator");
}

// Const because animators hold the controller as a pointer to const; the flag it sets is mutable.
// Later calls return at once, so sharing one controller repeats no checks.
void AnimatorController::Seal() const {
  if (sealed_) return;
  // This has to wait until sealing: AddAnyTransition returns before its chained conditions are
  // added, so every any-state transition starts out with none. An exit time alone does not satisfy
  // the check.
  for (const AnimatorTransition& t : transitions_)
    ENGINE_ASSERT(t.from >= 0 || !t.conditions.empty(),
                  "AnimatorController: an any-state transition needs a condition, or it restarts its state "
                  "every frame");
  sealed_ = true;
}

void AnimatorController::CheckLayer(int layer) const {
  ENGINE_ASSERT(layer >= 0 && layer < static_cast<int>(layers_.size()),
                "AnimatorController: no such layer; a controller has one layer, 0 (\"Base Layer\")");
}

AnimatorController& AnimatorController::AddParameter(AnimatorParameter p) {
  CheckOpen();
  ENGINE_ASSERT(!p.name.empty(), "AnimatorController: a parameter needs a name");
  // The lookup ignores the type, so a float and a trigger cannot share a name. That keeps
  // FindParameter, which returns the first match, unambiguous.
  ENGINE_ASSERT(FindParameter(p.name) < 0, "AnimatorController: a parameter of that name already exists");
  parameters_.push_back(std::move(p));
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
  AnimatorParameter p{std::move(name), AnimatorParameterType::Bool};
  p.defaultBool = defaultValue;
  return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddFloat(std::string name, float defaultValue) {
  AnimatorParameter p{std::move(name), AnimatorParameterType::Float};
  p.defaultFloat = defaultValue;
  return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddInt(std::string name, int defaultValue) {
  AnimatorParameter p{std::move(name), AnimatorParameterType::Int};
  p.defaultInt = defaultValue;
  return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
  return AddParameter({std::move(name), AnimatorParameterType::Trigger});
}

AnimatorStateBuilder AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                                                  int layer) {
  CheckOpen();
  CheckLayer(layer);
  ENGINE_ASSERT(!name.empty(), "AnimatorController::AddState: a state needs a name");
  // FindState also understands the qualified form, so once "Idle" exists, adding "Base Layer.Idle"
  // is refused too.
  ENGINE_ASSERT(FindState(name, layer) < 0,
                "AnimatorController::AddState: the layer already has a state of that name");
  AnimatorState s;
  s.name = std::move(name);
  s.layer = layer;
  // Reads the clip before the next line moves it away. A null clip gives a state that does not
  // loop; the builder's Loop can override either result.
  s.loop = clip ? clip->loop() : false;
  s.clip = std::move(clip);
  // The size before the push is the index the new state will have: with two states stored, the
  // third gets 2. States are only ever appended, so indices already handed out stay valid.
  int index = static_cast<int>(states_.size());
  states_.push_back(std::move(s));
  AnimatorLayer& l = layers_[static_cast<size_t>(layer)];
  l.states.push_back(index);
  // Only the first state of the layer finds -1 here; later ones leave the default alone unless the
  // builder's Default is called.
  if (l.defaultState < 0) l.defaultState = index;
  return AnimatorStateBuilder(*this, index);
}

int AnimatorController::StateOrAssert(std::string_view name, int layer) const {
  int s = FindState(name, layer);
  ENGINE_ASSERT(s >= 0, "AnimatorController: no state of that name in the layer; add the state first");
  return s;
}

AnimatorTransitionBuilder AnimatorController::AddTransition(std::string_view from, std::string_view to,
                                                            int layer) {
  CheckOpen();
  CheckLayer(layer);
  AnimatorTransition t;
  // Both ends are looked up in the same layer, so a transition cannot cross layers. The same name
  // for both is accepted.
  t.from = StateOrAssert(from, layer);
  t.to = StateOrAssert(to, layer);
  t.layer = layer;
  int index = static_cast<int>(transitions_.size());
  transitions_.push_back(std::move(t));
  // Registers the index with the source state. The order of this list is the order in which the
  // state's transitions are checked, so the order of AddTransition calls sets their priority.
  states_[static_cast<size_t>(transitions_.back().from)].transitions.push_back(index);
  return AnimatorTransitionBuilder(*this, index);
}

AnimatorTransitionBuilder AnimatorController::AddAnyTransition(std::string_view to, int layer) {
  CheckOpen();
  CheckLayer(layer);
  AnimatorTransition t;
  // `from` keeps its default of -1, which is what marks the transition as any-state and what Seal
  // tests for.
  t.to = StateOrAssert(to, layer);
  t.layer = layer;
  int index = static_cast<int>(transitions_.size());
  transitions_.push_back(std::move(t));
  // Listed on the layer instead of on a state, since it has no source state.
  layers_[static_cast<size_t>(layer)].anyTransitions.push_back(index);
  return AnimatorTransitionBuilder(*this, index);
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(std::string_view name, int layer) const {
  // Answers -1 for a bad layer where CheckLayer would assert, so callers can use this as a plain
  // query.
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  const AnimatorLayer& l = layers_[static_cast<size_t>(layer)];
  // Exact names go first, so a state whose own name contains the layer prefix wins over the
  // qualified reading.
  for (int s : l.states)
    if (states_[static_cast<size_t>(s)].name == name) return s;
  // "Base Layer.Idle": the layer's name, a dot, the state's name.
  if (name.size() > l.name.size() + 1 && name.substr(0, l.name.size()) == l.name &&
      name[l.name.size()] == '.') {
    // For "Base Layer.Idle" the layer name takes 10 characters and the dot sits at index 10, so
    // the rest starts at 11 and is "Idle". The size test above demands at least one character
    // after the dot, so "Base Layer." finds nothing.
    std::string_view rest = name.substr(l.name.size() + 1);
    for (int s : l.states)
      if (states_[static_cast<size_t>(s)].name == rest) return s;
  }
  return -1;
}

// --- builders ---------------------------------------------------------------------------------------

AnimatorStateBuilder& AnimatorStateBuilder::Loop(bool loop) {
  controller_->CheckOpen();
  controller_->states_[static_cast<size_t>(state_)].loop = loop;
  return *this;
}

// Sets the base speed only. The overload taking a parameter name writes a separate field, so a
// state can use both.
AnimatorStateBuilder& AnimatorStateBuilder::Speed(float speed) {
  controller_->CheckOpen();
  // Zero is allowed; a NaN fails the comparison and asserts as well.
  ENGINE_ASSERT(speed >= 0.0f, "AnimatorStateBuilder::Speed: playback runs forward only; give a speed >= 0");
  controller_->states_[static_cast<size_t>(state_)].speed = speed;
  return *this;
}

AnimatorStateBuilder& AnimatorStateBuilder::Speed(std::string_view floatParam) {
  controller_->CheckOpen();
  int p = controller_->FindParameter(floatParam);
  ENGINE_ASSERT(p >= 0, "AnimatorStateBuilder::Speed: no parameter of that name; add it first");
  ENGINE_ASSERT(controller_->parameters_[static_cast<size_t>(p)].type == AnimatorParameterType::Float,
                "AnimatorStateBuilder::Speed: the speed multiplier must be a float parameter");
  controller_->states_[static_cast<size_t>(state_)].speedParameter = p;
  return *this;
}

AnimatorStateBuilder& AnimatorStateBuilder::Default() {
  controller_->CheckOpen();
  const AnimatorState& s = controller_->states_[static_cast<size_t>(state_)];
  // Overwrites the default chosen by AddState; if several states call this, the last call wins.
  controller_->layers_[static_cast<size_t>(s.layer)].defaultState = state_;
  return *this;
}

// Shared by all the condition methods: resolves the name to an index, checks that the parameter's
// type suits the mode, then appends. Repeated calls accumulate conditions and never replace
// earlier ones.
AnimatorTransitionBuilder& AnimatorTransitionBuilder::Add(std::string_view param, AnimatorConditionMode mode,
                                                          float threshold, int intThreshold) {
  controller_->CheckOpen();
  int p = controller_->FindParameter(param);
  ENGINE_ASSERT(p >= 0, "AnimatorTransitionBuilder: no parameter of that name; add it before the transition");
  AnimatorParameterType type = controller_->parameters_[static_cast<size_t>(p)].type;
  switch (mode) {
    case AnimatorConditionMode::True:
    // A trigger is refused here although it is also an on/off value; it must go through OnTrigger,
    // whose mode is the one consumed when the transition is taken.
    case AnimatorConditionMode::False:
      ENGINE_ASSERT(type == AnimatorParameterType::Bool,
                    "AnimatorTransitionBuilder: IfTrue/IfFalse need a bool");
      break;
    case AnimatorConditionMode::Trigger:
      ENGINE_ASSERT(type == AnimatorParameterType::Trigger,
                    "AnimatorTransitionBuilder: OnTrigger needs a trigger");
      break;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
      ENGINE_ASSERT(type == AnimatorParameterType::Float || type == AnimatorParameterType::Int,
                    "AnimatorTransitionBuilder: IfGreater/IfLess need a float or an int");
      break;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEquals:
      // Floats are refused, so equality is only ever tested on whole numbers.
      ENGINE_ASSERT(type == AnimatorParameterType::Int,
                    "AnimatorTransitionBuilder: IfEquals/IfNotEquals need an int");
      break;
  }
  controller_->transitions_[static_cast<size_t>(transition_)].conditions.push_back(
      {p, mode, threshold, intThreshold});
  return *this;
}

AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfTrue(std::string_view p) {
  return Add(p, AnimatorConditionMode::True, 0.0f, 0);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfFalse(std::string_view p) {
  return Add(p, AnimatorConditionMode::False, 0.0f, 0);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::OnTrigger(std::string_view p) {
  return Add(p, AnimatorConditionMode::Trigger, 0.0f, 0);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfGreater(std::string_view p, float threshold) {
  return Add(p, AnimatorConditionMode::Greater, threshold, 0);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfLess(std::string_view p, float threshold) {
  return Add(p, AnimatorConditionMode::Less, threshold, 0);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfEquals(std::string_view p, int value) {
  return Add(p, AnimatorConditionMode::Equals, 0.0f, value);
}
AnimatorTransitionBuilder& AnimatorTransitionBuilder::IfNotEquals(std::string_view p, int value) {
  return Add(p, AnimatorConditionMode::NotEquals, 0.0f, value);
}

AnimatorTransitionBuilder& AnimatorTransitionBuilder::ExitTime(float normalizedTime) {
  controller_->CheckOpen();
  ENGINE_ASSERT(normalizedTime >= 0.0f, "AnimatorTransitionBuilder::ExitTime: give a normalised time >= 0");
  AnimatorTransition& t = controller_->transitions_[static_cast<size_t>(transition_)];
  // A separate flag is needed because 0 is a valid exit time and so cannot stand for "none".
  // Calling again replaces the time.
  t.hasExitTime = true;
  t.exitTime = normalizedTime;
  return *this;
}

AnimatorTransitionBuilder& AnimatorTransitionBuilder::Duration(float seconds) {
  controller_->CheckOpen();
  ENGINE_ASSERT(seconds >= 0.0f, "AnimatorTransitionBuilder::Duration: give a duration >= 0");
  controller_->transitions_[static_cast<size_t>(transition_)].duration = seconds;
  return *this;
}

AnimatorTransitionBuilder& AnimatorTransitionBuilder::CanTransitionToSelf(bool allowed) {
  controller_->CheckOpen();
  controller_->transitions_[static_cast<size_t>(transition_)].canTransitionToSelf = allowed;
  return *this;
}

}  // namespace engine
