// Components and their lifecycle.
//
// Order of calls, per component (the engine enforces it; tests/engine/lifecycle_test.cpp checks it):
//   Awake      once, when its object is first active in hierarchy in a live scene (also when disabled)
//   OnEnable   each time it becomes enabled on an active object (right after Awake the first time)
//   Start      once, before its first FixedUpdate/Update, if enabled
//   FixedUpdate every physics tick; then the step; then OnTriggerEnter for new contacts
//   Update     every frame; then routines and delayed calls; then OnAnimationUpdate; then LateUpdate
//   OnDisable  each time it stops being enabled on an active object (deactivation, disable, destroy)
//   OnDestroy  once, when its object is destroyed (end of frame) or its scene unloads, if it was awake
// Copies: Instantiate copies components through Clone(); a component that refers to objects inside the
// copied hierarchy maps those references in OnCloned().
#pragma once

#include "engine/scene/object_ref.h"
#include "engine/scene/routine.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Collider;
class Container;
class Engine;
class GameObject;
class Scene;
struct Time;

// Maps each object of a copied template to its copy.
class CloneMap {
 public:
  void Add(const GameObject* original, GameObject* copy) { pairs_.push_back({original, copy}); }
  // The copy of `original` when it was part of the copied hierarchy; otherwise `original` itself.
  GameObject* Map(const GameObject* original) const;
  template <class T>
  T* MapComponent(const T* original) const;

 private:
  struct Pair {
    const GameObject* original;
    GameObject* copy;
  };
  std::vector<Pair> pairs_;
};

// The per-frame calls a scene's passes make. A pass walks only the components whose class overrides its call.
enum Hook : uint8_t {
  kFixedUpdateHook = 1,
  kUpdateHook = 2,
  kAnimationUpdateHook = 4,
  kLateUpdateHook = 8,
  kAllHooks = 15,
};

class Component {
 public:
  Component() = default;
  virtual ~Component();

  GameObject& gameObject() const { return *gameObject_; }
  Scene& scene() const;
  Engine& engine() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void enabled(bool on);
  bool isActiveAndEnabled() const;

  // Delayed call by name: CallMethod(name) in `seconds` (scaled). Each call schedules one more.
  // `name` must outlive the call; pass a literal.
  void Invoke(std::string_view name, float seconds);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Starts a waiting routine owned by this component; it runs at once up to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  int RunningRoutines() const;

  // Named operations for animation events, SendMessage and Invoke. Answer true when handled.
  virtual bool CallMethod(std::string_view name);

  // Receives collaborators from the container when the object is created in a scene.
  virtual void Inject(Container& container);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void OnAnimationUpdate() {}  // engine systems (animator, particles); game code uses Update
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}

  // Values an animation clip can drive on this component ("alpha", "fillAmount", "color.a", ...):
  // resolved once by name when a clip binds, then set every frame by index. -1: not animatable.
  virtual int AnimatedProperty(std::string_view /*name*/) const { return -1; }
  virtual void SetAnimatedValue(int /*property*/, float /*value*/) {}

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual void OnCloned(const CloneMap& /*map*/) {}
  // Which of the per-frame calls the class overrides (a Hook mask); asked when the component is listed.
  virtual uint8_t Hooks() const { return kAllHooks; }

 protected:
  // Copies the settings (enabled flag) but none of the runtime state (owner, routines, timers).
  Component(const Component& other) : enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;

  struct Timer {
    std::string_view name;
    double due;
  };
  struct RunningRoutine {
    Routine routine;
    double resumeAt;
    int64_t resumeFrame;
  };

  void ScheduleRoutine(RunningRoutine& r);
  void StepRoutinesAndTimers();
  bool HasRoutinesOrTimers() const { return !timers_.empty() || !routines_.empty(); }
  void MarkBusy();  // about to hold a timer or a routine: its scene's routine pass walks it from now on

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  bool listed_ = false;  // in its scene's list of components on active objects
  bool busy_ = false;    // in its scene's list of components that may hold timers or routines
  uint64_t order_ = 0;   // place in its scene's creation order: the order of every pass
  std::vector<Timer> timers_;
  std::vector<RunningRoutine> routines_;
  std::vector<RunningRoutine> stopped_;  // stopped while one of them was running: freed after it yields
  bool steppingRoutines_ = false;
};

// Whether a class still has Component's own empty call. One that cannot be named from here (private, or
// overloaded) counts as overridden, so that its pass keeps calling it.
using PlainHook = void (Component::*)();
template <class D>
concept KeepsFixedUpdate = (requires { &D::FixedUpdate; } &&
                            std::is_same_v<decltype(&D::FixedUpdate), PlainHook>);
template <class D>
concept KeepsUpdate = (requires { &D::Update; } && std::is_same_v<decltype(&D::Update), PlainHook>);
template <class D>
concept KeepsAnimationUpdate = (requires { &D::OnAnimationUpdate; } &&
                                std::is_same_v<decltype(&D::OnAnimationUpdate), PlainHook>);
template <class D>
concept KeepsLateUpdate = (requires { &D::LateUpdate; } &&
                           std::is_same_v<decltype(&D::LateUpdate), PlainHook>);

template <class D>
constexpr uint8_t HooksOf() {
  return static_cast<uint8_t>(
      (KeepsFixedUpdate<D> ? 0 : kFixedUpdateHook) | (KeepsUpdate<D> ? 0 : kUpdateHook) |
      (KeepsAnimationUpdate<D> ? 0 : kAnimationUpdateHook) | (KeepsLateUpdate<D> ? 0 : kLateUpdateHook));
}

// CRTP helper: gives a component its Clone() through its copy constructor, and its Hooks() from which
// per-frame calls Derived overrides.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  uint8_t Hooks() const override { return HooksOf<Derived>(); }
};

}  // namespace engine
