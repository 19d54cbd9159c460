// Animator controllers: parameters, layers, states and transitions. Built once in code, then shared read-only
// by every animator that plays it (std::shared_ptr<const AnimatorController>); animators keep their own
// values.
//
//   auto ctrl = std::make_shared<AnimatorController>();
//   ctrl->AddBool("Slice").AddFloat("Slicing Speed", 1.0f).AddTrigger("Break");
//   ctrl->AddState("Idle", idleClip);
//   ctrl->AddState("Slice", chopClip).Loop(true).Speed("Slicing Speed");
//   ctrl->AddTransition("Idle", "Slice").IfTrue("Slice");
//   ctrl->AddTransition("Slice", "Idle").IfFalse("Slice").ExitTime(1.0f);
//   ctrl->AddAnyTransition("Broken").OnTrigger("Break");
//
// Names are resolved as they are added: add parameters and states before the transitions that use them.
// Misuse (an unknown name, a condition of the wrong kind, building after an animator took the controller)
// is a programmer error and asserts. Transitions switch at once: there is no blending.
#pragma once

#include "engine/animation/animation_clip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType : uint8_t { Bool, Float, Int, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t {
  True,       // bool is true
  False,      // bool is false
  Trigger,    // trigger is set; consumed when the transition is taken
  Greater,    // float or int above the threshold
  Less,       // float or int below the threshold
  Equals,     // int equals
  NotEquals,  // int differs
};

struct AnimatorCondition {
  int parameter;
  AnimatorConditionMode mode;
  float threshold = 0.0f;  // Greater / Less
  int intThreshold = 0;    // Equals / NotEquals (and Greater / Less on an int)
};

struct AnimatorTransition {
  int from = -1;  // a state index; -1: from any state of the layer
  int to = -1;
  int layer = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 0.0f;            // normalised time of the source state (see Animator for loops)
  float duration = 0.0f;            // seconds; kept for the data, the switch is immediate
  bool canTransitionToSelf = true;  // any-state transitions only: may restart the current state
};

struct AnimatorState {
  std::string name;
  int layer = 0;
  std::shared_ptr<const AnimationClip> clip;  // may be null: an empty state one second long
  bool loop = false;                          // defaults to the clip's flag
  float speed = 1.0f;                         // base playback speed
  int speedParameter = -1;                    // a float parameter multiplying `speed`; -1: none
  std::vector<int> transitions;               // indices into the controller's transitions, in order added
};

struct AnimatorLayer {
  std::string name;
  int defaultState = -1;            // the first state added unless set
  std::vector<int> states;          // indices into the controller's states
  std::vector<int> anyTransitions;  // checked before the current state's own, in order added
};

class AnimatorController;

class AnimatorStateBuilder {
 public:
  AnimatorStateBuilder(AnimatorController& controller, int state) : controller_(&controller), state_(state) {}
  AnimatorStateBuilder& Loop(bool loop);
  AnimatorStateBuilder& Speed(float speed);                  // base speed
  AnimatorStateBuilder& Speed(std::string_view floatParam);  // multiplied by this float parameter
  AnimatorStateBuilder& Default();                           // the layer's default state
  int index() const { return state_; }

 private:
  AnimatorController* controller_;
  int state_;
};

class AnimatorTransitionBuilder {
 public:
  AnimatorTransitionBuilder(AnimatorController& controller, int transition)
      : controller_(&controller), transition_(transition) {}
  AnimatorTransitionBuilder& IfTrue(std::string_view boolParam);
  AnimatorTransitionBuilder& IfFalse(std::string_view boolParam);
  AnimatorTransitionBuilder& OnTrigger(std::string_view trigger);
  AnimatorTransitionBuilder& IfGreater(std::string_view param, float threshold);  // float or int
  AnimatorTransitionBuilder& IfLess(std::string_view param, float threshold);     // float or int
  AnimatorTransitionBuilder& IfEquals(std::string_view intParam, int value);
  AnimatorTransitionBuilder& IfNotEquals(std::string_view intParam, int value);
  AnimatorTransitionBuilder& ExitTime(float normalizedTime);
  AnimatorTransitionBuilder& Duration(float seconds);
  AnimatorTransitionBuilder& CanTransitionToSelf(bool allowed);

 private:
  AnimatorTransitionBuilder& Add(std::string_view param, AnimatorConditionMode mode, float threshold,
                                 int intThreshold);
  AnimatorController* controller_;
  int transition_;
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "Controller");

  // Parameters with their defaults; names are unique across kinds.
  AnimatorController& AddBool(std::string name, bool defaultValue = false);
  AnimatorController& AddFloat(std::string name, float defaultValue = 0.0f);
  AnimatorController& AddInt(std::string name, int defaultValue = 0);
  AnimatorController& AddTrigger(std::string name);

  // One layer, 0 ("Base Layer"), holds every state; state names are unique within it. `clip` may be null.
  AnimatorStateBuilder AddState(std::string name, std::shared_ptr<const AnimationClip> clip, int layer = 0);
  AnimatorTransitionBuilder AddTransition(std::string_view from, std::string_view to, int layer = 0);
  AnimatorTransitionBuilder AddAnyTransition(std::string_view to, int layer = 0);

  // Lookups: -1 when absent. A state is found by its name or as "Layer Name.State Name".
  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name, int layer = 0) const;

  const std::string& name() const { return name_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

 private:
  friend class AnimatorStateBuilder;
  friend class AnimatorTransitionBuilder;
  friend class Animator;

  AnimatorController& AddParameter(AnimatorParameter p);
  int StateOrAssert(std::string_view name, int layer) const;
  void CheckLayer(int layer) const;
  void CheckOpen() const;
  void Seal() const;  // checks what can only be checked once built, then freezes

  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  // Set when an animator takes the controller: its indices must not move under it from then on.
  mutable bool sealed_ = false;
};

}  // namespace engine
