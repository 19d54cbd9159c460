// The engine: scenes by name, the frame loop and the shared systems (time, random, input, physics,
// container, signal bus, preferences).
//
// Frame order (Tick):
//   pre-frame hooks (SDK hand-offs) -> input -> Start of new components
//   -> physics ticks of 0.02 s (FixedUpdate, step, contacts), at most 0.1 s of them per frame
//   -> Update -> routines and delayed calls -> animation (animators, particles) -> LateUpdate
//   -> draw hook -> destroyed objects go -> pending scene switch.
#pragma once

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/di/container.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/signals/signal_bus.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PreferenceStore;

using SceneBuilder = std::function<void(Scene&)>;

struct EngineOptions {
  uint64_t seed = 1;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- scenes ---
  void RegisterScene(std::string name, SceneBuilder builder);
  // Replaces the current scene at the end of this frame (or at the start of the next Tick when no frame
  // is running). Unknown names are reported and ignored.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);  // in order of registration
  // Unloads the current scene now (orderly exit: every object hears OnDisable and OnDestroy). Not during a
  // frame.
  void UnloadScene();
  Scene* activeScene() const { return active_.get(); }
  Scene& projectScene() { return *project_; }  // lives as long as the engine
  Scene& assets() { return *assets_; }         // templates: never live
  int sceneLoads() const { return sceneLoads_; }

  // --- objects ---
  // Deep copy of `original` (and its children). With a parent it keeps its local placement under it;
  // without one it lands at the top of the active scene with the original's placement.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          GameObject* parent = nullptr);
  void Destroy(GameObject& object);

  // --- the frame ---
  void Tick(float realDeltaSeconds);
  void AddPreFrameHook(std::function<void()> hook) { preFrame_.push_back(std::move(hook)); }
  std::function<void()> onDraw;  // called after LateUpdate
  int targetFrameRate = -1;

  // --- shared systems ---
  Time& time() { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  PhysicsWorld& physics() { return physics_; }
  Container& container() { return container_; }
  SignalBus& signals() { return signals_; }
  // The player's stored values; set by the program before the first scene loads.
  PreferenceStore& prefs();
  void SetPrefs(PreferenceStore* store) { prefs_ = store; }

  // Moves whenever a component is added, an object is reparented or destroyed: caches of what is found
  // up a hierarchy (the body a volume belongs to) compare it.
  uint32_t hierarchyEpoch() const { return hierarchyEpoch_; }

  ObjectSlot* AllocateSlot(GameObject* object);
  void ReleaseSlot(ObjectSlot* slot);

 private:
  template <class F>
  void ForEachLiveScene(F f) {
    f(*project_);
    if (active_) f(*active_);
  }
  void SwitchScene();
  GameObject& CopyTree(const GameObject& original, Scene& target, CloneMap& map);

  Time time_;
  Random random_;
  Input input_;
  PhysicsWorld physics_;
  Container container_;
  SignalBus signals_;
  PreferenceStore* prefs_ = nullptr;

  std::deque<ObjectSlot> slots_;
  std::vector<ObjectSlot*> freeSlots_;

  struct SceneEntry {
    std::string name;
    SceneBuilder build;
  };
  std::vector<SceneEntry> scenes_;
  int pendingScene_ = -1;
  std::unique_ptr<Scene> project_;
  std::unique_ptr<Scene> assets_;
  std::unique_ptr<Scene> active_;
  std::vector<std::function<void()>> preFrame_;
  double fixedAccumulator_ = 0;
  bool inFrame_ = false;
  int sceneLoads_ = 0;
  uint32_t hierarchyEpoch_ = 1;  // 0 is never current: a fresh cache starts stale
  friend class GameObject;
  friend class Scene;
};

}  // namespace engine
