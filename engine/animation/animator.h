// The animator: plays a shared AnimatorController on its object and the objects below it, stepping in the
// engine's animation phase (after Update and routines, before LateUpdate) with the frame's DeltaTime.
//
// Each step, per layer: the transitions are checked (any-state ones first, then the current state's, in the
// order added; the first that holds is taken and its triggers are consumed), then the state's time moves on
// by DeltaTime x state speed x its speed parameter x `speed`, the clip is sampled onto the bound objects,
// and the clip's events passed over are sent to the animator's own object by name (SendMessage).
//
// Promises:
// - Curves are bound once (paths and properties resolved to handles), on the first step after the
//   controller is set. Nothing is looked up by name and nothing is allocated per frame. A missing path or
//   property is logged once, at binding, and that curve is skipped.
// - Normalised time counts passes: 2.5 is half way through the third pass of a looping state. A state that
//   does not loop holds its last pose while its time goes on past 1.
// - Events fire exactly once per pass over their time, also across a loop wrap and when one step passes
//   several of them; on entering a state, events at the entry time (0 unless Play says otherwise) fire too.
//   A step fires at most kMaxPassesPerStep passes of a looping clip.
// - Exit time: for a state that does not loop, the transition may be taken once the time reaches it; for a
//   looping state, only on the step right after a pass crosses it (exit time 0.8 checks at 0.8, 1.8, ...).
// - On entering a state, properties that other states of the layer animate and this one does not go back
//   to the values they had when the animator bound (component floats excepted: components expose no getter).
// - A disabled animator (or one on an inactive object) does not advance; it keeps its state and parameter
//   values and carries on where it stopped when enabled again. Parameters may be set at any time.
// - Copies (Instantiate) share the controller and start from its defaults, in its default states.
#pragma once

#include "engine/animation/animator_controller.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public ComponentOf<Animator> {
 public:
  static constexpr int kMaxPassesPerStep = 8;

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  // Copies the settings (controller, speed, enabled); parameter values and state start afresh.
  Animator(const Animator& other);

  // Replaces the controller: parameters go to its defaults, each layer to its default state.
  void controller(std::shared_ptr<const AnimatorController> c);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  float speed = 1.0f;  // multiplies every state's speed; below 0 counts as 0

  // Parameters by name. An unknown name or a parameter of another kind logs one error and changes
  // nothing (getters answer false / 0). GetBool also reads a trigger.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);  // stays set until a transition uses it or ResetTrigger
  void ResetTrigger(std::string_view name);

  // Jumps to a state ("Idle" or "Base Layer.Idle") at a normalised time, at once; the pose follows on the
  // next step. An unknown state or layer logs one error and changes nothing.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);

  const std::string& CurrentStateName(int layer = 0) const;  // "" when the layer has no state
  float NormalizedTime(int layer = 0) const;

  void OnAnimationUpdate() override;

 private:
  struct Value {
    float f = 0.0f;  // Float
    int i = 0;       // Int
    bool b = false;  // Bool, Trigger
  };
  struct LayerRuntime {
    int state = -1;
    double time = 0.0;      // normalised, counting passes
    double previous = 0.0;  // before the last advance
    bool entered = false;   // entered and not yet stepped: events at the entry time still to fire
    bool resetOthers = false;
    uint32_t serial = 0;  // changes at every entry, so a step notices a Play from inside an event
  };
  struct Target {
    ObjectRef object;
    Component* component = nullptr;  // ComponentFloat: lives as long as `object`
    int property = -1;
    AnimatedChannel channel = AnimatedChannel::PositionX;
    int rotation = -1;     // index into rotations_ for the rotation channels
    uint32_t layers = 0;   // bit per layer whose states animate it
    float initial = 0.0f;  // value at binding
    bool hasInitial = true;
  };
  struct RotationTarget {
    ObjectRef object;
    glm::vec3 euler{0.0f};  // degrees; axes no clip drives keep their value from binding
    bool dirty = false;
  };
  struct BoundCurve {
    const AnimationCurve* curve;
    int target;
  };
  struct StateCurves {
    int first = 0;
    int count = 0;
  };

  void ResetRuntime();
  void Bind();
  int BindCurve(const ClipCurve& curve, const AnimationClip& clip, int layer);
  void Step(float dt);
  bool StepLayer(size_t layer, float dt, uint32_t generation);
  int PickTransition(size_t layer) const;
  bool Holds(const AnimatorCondition& c) const;
  bool ExitReached(const AnimatorTransition& t, const LayerRuntime& lr) const;
  void Enter(size_t layer, int state, double normalizedTime);
  void Write(Target& t, float value);
  bool Sample(size_t layer, uint32_t generation);
  bool FireEvents(size_t layer, uint32_t generation);
  // Index of the parameter, or -1 after logging why not.
  int ParamIndex(std::string_view name, AnimatorParameterType type, const char* op,
                 bool orTrigger = false) const;
  std::string Who() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;  // per parameter of the controller
  std::vector<LayerRuntime> layers_;
  uint32_t generation_ = 0;  // changes with the controller or a rebind
  bool bound_ = false;
  std::vector<Target> targets_;
  std::vector<RotationTarget> rotations_;
  std::vector<BoundCurve> curves_;
  std::vector<StateCurves> stateCurves_;  // per state of the controller
  std::vector<uint8_t> touched_;          // per target: scratch for one sample
  struct Missing {
    const AnimationClip* clip;
    const std::string* what;  // a path or a property name inside the clip
  };
  std::vector<Missing> missing_;  // while binding: what was reported already
};

}  // namespace engine
