// The engine: scene registry and switching, copies of templates, the frame loop.
#include "engine/engine.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

// Runs the program's scenes frame by frame. LoadScene only notes an index; SwitchScene later tears
// down the active scene, fills a new one with its registered builder and takes it live. Tick
// drives the project scene and then the active one through each phase, on one clock and one
// physics world. Instantiate copies a template through CopyTree, lets the copies mend their
// references and, in a live scene, injects and wakes them. Object slots are recycled with a
// generation count, so a handle can tell that its object is gone.
Engine::Engine(EngineOptions options) : random_(options.seed) {
  project_ = std::make_unique<Scene>(*this, "Project", Scene::Kind::Project, &container_);
  // GoLive is called only for level scenes, so the project scene is marked here; Instantiate then
  // injects and wakes copies placed in it.
  project_->live_ = true;
  assets_ = std::make_unique<Scene>(*this, "Assets", Scene::Kind::Assets, &container_);
}

// Scenes go before the container is cleared, so components can still reach bound services while
// they are torn down.
Engine::~Engine() {
  if (active_) {
    signals_.EndScene(active_.get());
    active_.reset();
  }
  signals_.EndScene(project_.get());
  project_.reset();
  assets_.reset();
  container_.Clear();
}

PreferenceStore& Engine::prefs() {
  ENGINE_ASSERT(prefs_ != nullptr,
                "Engine::prefs: no preference store set; call SetPrefs before loading a scene");
  return *prefs_;
}

ObjectSlot* Engine::AllocateSlot(GameObject* object) {
  ObjectSlot* slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // A deque does not move its elements when it grows at the end, so slot pointers already handed
    // out stay valid.
    slots_.emplace_back();
    slot = &slots_.back();
  }
  slot->object = object;
  return slot;
}

void Engine::ReleaseSlot(ObjectSlot* slot) {
  if (!slot) return;
  slot->object = nullptr;
  ++slot->generation;  // every handle to the old object now answers null
  freeSlots_.push_back(slot);
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  for (auto& s : scenes_)
    if (s.name == name) {
      // Replacing the builder in place keeps the scene's build index.
      s.build = std::move(builder);
      return;
    }
  scenes_.push_back({std::move(name), std::move(builder)});
}

void Engine::LoadScene(std::string_view name) {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) {
      // Only the last request before the switch counts, as each overwrites the index.
      pendingScene_ = static_cast<int>(i);
      return;
    }
  Log::Get().Error("LoadScene: no scene named " + std::string(name) + " is registered");
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
    Log::Get().Error("LoadScene: no scene with index " + std::to_string(buildIndex));
    return;
  }
  pendingScene_ = buildIndex;
}

void Engine::UnloadScene() {
  ENGINE_ASSERT(!inFrame_,
                "UnloadScene during a frame; use LoadScene, which switches at the end of the frame");
  pendingScene_ = -1;
  if (!active_) return;
  signals_.EndScene(active_.get());
  active_.reset();
}

void Engine::SwitchScene() {
  const SceneEntry& entry = scenes_[static_cast<size_t>(pendingScene_)];
  // Cleared before the teardown and the builder run, so a LoadScene call made by either is kept
  // for a later switch.
  pendingScene_ = -1;
  if (active_) {
    // Subscriptions end before the objects go, so nothing of the old scene hears a signal fired in an
    // OnDestroy.
    signals_.EndScene(active_.get());
    active_.reset();
  }
  active_ = std::make_unique<Scene>(*this, entry.name, Scene::Kind::Level, &container_);
  ++sceneLoads_;
  entry.build(*active_);
  active_->GoLive();
}

GameObject& Engine::CopyTree(const GameObject& original, Scene& target, CloneMap& map) {
  GameObject& copy = target.NewObject(original.name_);
  // Each original is paired with its copy here, for OnCloned to look up once the whole tree
  // exists.
  map.Add(&original, &copy);
  copy.tag_ = original.tag_;
  copy.activeSelf_ = original.activeSelf_;
  copy.transform_ = original.transform_;
  for (const auto& c : original.components_) {
    auto cloned = c->Clone();
    cloned->gameObject_ = &copy;
    target.Register(*cloned);
    copy.components_.push_back(std::move(cloned));
  }
  for (const GameObject* child : original.children_) {
    GameObject& cc = CopyTree(*child, target, map);
    cc.parent_ = &copy;
    copy.children_.push_back(&cc);
  }
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
  Scene* target = parent ? &parent->scene() : active_ ? active_.get() : project_.get();
  CloneMap map;
  GameObject& root = CopyTree(original, *target, map);
  if (parent) {
    root.parent_ = parent;
    parent->children_.push_back(&root);
  }
  // Fix references into the copied hierarchy, then inject and wake the copy.
  std::vector<GameObject*> stack{&root};
  std::vector<Component*> copied;
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (auto& c : o->components_) copied.push_back(c.get());
    for (GameObject* ch : o->children_) stack.push_back(ch);
  }
  // Runs after the full copy, so a reference to an object copied later is in the map too. All
  // components finish this pass before one is injected, and all are injected before one wakes.
  for (Component* c : copied) c->OnCloned(map);
  if (target->live()) {
    for (Component* c : copied) c->Inject(target->container());
    root.RefreshActive(parent ? parent->activeInHierarchy_ : true);
  }
  return root;
}

GameObject& Engine::Instantiate(const GameObject& original, const glm::vec3& position,
                                const glm::quat& rotation, GameObject* parent) {
  // Placed before it wakes, so Awake sees the final placement.
  Scene* target = parent ? &parent->scene() : active_ ? active_.get() : project_.get();
  // With the scene marked not live, the inner call copies and mends references but skips injection
  // and waking. Those follow below, after the placement is set. The target must be chosen by the
  // same rule as in the inner call, or the wrong scene would be held back.
  bool wasLive = target->live_;
  target->live_ = false;
  GameObject& root = Instantiate(original, parent);
  target->live_ = wasLive;
  root.position(position);
  root.rotation(rotation);
  if (wasLive) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (auto& c : o->components_) c->Inject(target->container());
      for (GameObject* ch : o->children_) stack.push_back(ch);
    }
    root.RefreshActive(parent ? parent->activeInHierarchy_ : true);
  }
  return root;
}

void Engine::Destroy(GameObject& object) {
  object.scene().Destroy(object);
}

void Engine::Tick(float realDeltaSeconds) {
  // Without an active scene, a pending one loads now and takes part in this frame. Otherwise the
  // current scene runs one more full frame and the switch waits for its end.
  if (!active_ && pendingScene_ >= 0) SwitchScene();
  inFrame_ = true;
  for (auto& hook : preFrame_) hook();

  time_.unscaledDeltaTime = realDeltaSeconds;
  time_.unscaledTime += realDeltaSeconds;
  // The clamp comes before the scale: a 0.25 s frame gives 0.1 s at timeScale 1 and 0.2 s at
  // timeScale 2.
  time_.deltaTime = std::min(realDeltaSeconds, Time::kMaxDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  input_.BeginFrame();
  ForEachLiveScene([](Scene& s) { s.RunStarts(); });

  fixedAccumulator_ += time_.deltaTime;
  constexpr double kFixed = Time::kFixedDeltaTime;
  // Time short of a tick carries over: at timeScale 1, frames of 0.03 s run one step, then two, as
  // the 0.01 s left makes 0.04 s. The small tolerance keeps rounding from putting off a tick that
  // is due.
  while (fixedAccumulator_ + 1e-7 >= kFixed) {
    fixedAccumulator_ -= kFixed;
    time_.fixedTime += kFixed;
    time_.inFixedStep = true;
    ForEachLiveScene([](Scene& s) { s.FixedUpdateAll(); });
    physics_.Step(Time::kFixedDeltaTime, hierarchyEpoch_);
    time_.inFixedStep = false;
    // Components added during the tick get their Start before the next tick or Update.
    ForEachLiveScene([](Scene& s) { s.RunStarts(); });
  }

  ForEachLiveScene([](Scene& s) { s.UpdateAll(); });
  ForEachLiveScene([](Scene& s) { s.RoutinesAll(); });
  ForEachLiveScene([](Scene& s) { s.AnimationAll(); });
  ForEachLiveScene([](Scene& s) { s.LateUpdateAll(); });
  if (onDraw) onDraw();
  ForEachLiveScene([](Scene& s) { s.FlushDestroyed(); });
  // ForEachLiveScene leaves the templates out, so their destroyed objects are flushed separately.
  assets_->FlushDestroyed();
  ++time_.frameCount;
  inFrame_ = false;
  if (pendingScene_ >= 0) SwitchScene();
}

}  // namespace engine
