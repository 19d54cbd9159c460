// A scene: the objects of one level attempt (or the project scene that lives for the whole program, or the
// dormant asset scene that holds templates). The engine walks a live scene's components in creation order.
#pragma once

#include "engine/di/container.h"
#include "engine/scene/game_object.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class Scene {
 public:
  enum class Kind { Level, Project, Assets };

  Scene(Engine& engine, std::string name, Kind kind, Container* parentContainer);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  Container& container() { return container_; }
  Kind kind() const { return kind_; }
  // Live scenes run the lifecycle; a scene being built goes live when its builder returns.
  bool live() const { return live_; }

  // In a live scene the object is active at once (components added later wake as they are added).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroyed at the end of the frame, with its children.
  void Destroy(GameObject& object);

  GameObject* Find(std::string_view name) const;  // first object of that name
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t ObjectCount() const { return objects_.size(); }
  size_t ComponentCount() const { return components_.size(); }
  size_t ListedComponentCount() const { return listed_.size(); }  // on active objects
  // Of those, the ones a pass walks: their class overrides its call.
  size_t HookedComponentCount(Hook hook) const { return Hooked(hook).size(); }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Component;

  GameObject& NewObject(std::string name);  // no lifecycle: for copies and building
  void GoLive();
  void Register(Component& c) {
    c.order_ = nextOrder_++;
    components_.push_back(&c);
  }
  // The passes walk only components on active objects: an object's components are listed when it
  // becomes active in hierarchy and unlisted when it stops (or is destroyed), kept in creation order.
  // Each per-frame call has a list of its own holding only the listed components that override it.
  void List(Component& c);
  void Unlist(Component& c);
  // The routine pass walks the components that took a timer or a routine (dropped once they hold none).
  void MarkBusy(Component& c);
  // Calls f on each component of `list` in creation order, as a walk over all of them would meet it:
  // the list may change under f (one listed later in the order is still met, one unlisted is not).
  // With `onlyOlder`, components created after the walk began are left for the next one.
  template <class F>
  void ForEachListed(const std::vector<Component*>& list, bool onlyOlder, F f);
  static void InsertInOrder(std::vector<Component*>& list, Component& c);
  const std::vector<Component*>& Hooked(Hook hook) const;
  static bool EarlierThan(const Component* c, uint64_t order);
  static bool Runs(const Component* c);
  void RunStarts();
  void FixedUpdateAll();
  void UpdateAll();
  void RoutinesAll();
  void AnimationAll();
  void LateUpdateAll();
  void FlushDestroyed();
  void DestroyAll();
  void DestroyNow(GameObject& object);

  Engine* engine_;
  std::string name_;
  Kind kind_;
  bool live_ = false;
  Container container_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;                      // every component, in creation order
  std::vector<Component*> listed_;                          // those on active objects, in the same order
  std::vector<Component*> unstarted_;                       // of listed_, those not started yet
  static constexpr size_t kHookCount = 4;                   // one list per bit of Hook
  std::array<std::vector<Component*>, kHookCount> hooked_;  // of listed_, those with that hook
  std::vector<Component*> busy_;  // those that may hold timers or routines, listed or not, in the same order
  uint64_t nextOrder_ = 0;
  uint32_t listVersion_ = 0;    // moves whenever a list changes, so a walk finds its place again
  bool startsPending_ = false;  // set by List and by enabling a component; cleared by a walk of RunStarts
  std::vector<GameObject*> pendingDestroy_;
  bool hasDestroyed_ = false;
};

}  // namespace engine
