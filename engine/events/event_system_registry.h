// Which event system is the engine's current one. One registry per Engine, kept in the engine's project
// container (created on first need), so two engines in one process never share a current dispatcher.
#pragma once

#include <vector>

namespace engine {

class Engine;
class EventSystem;

class EventSystemRegistry {
 public:
  // The engine's registry; made and bound in engine.container() the first time it is asked for.
  static EventSystemRegistry& Of(Engine& engine);
  // The same, but null when none was made yet (for teardown paths that must not create it).
  static EventSystemRegistry* Find(Engine& engine);

  // The current event system: the first enabled one, or the one last made current. Null when none is enabled.
  EventSystem* current() const { return systems_.empty() ? nullptr : systems_.front(); }
  // Makes an enabled event system current. Null, or one that is not enabled, changes nothing.
  void current(EventSystem* system);

  const std::vector<EventSystem*>& systems() const { return systems_; }  // enabled ones, current first

  // Called by EventSystem::OnEnable / OnDisable.
  void Add(EventSystem* system);
  void Remove(EventSystem* system);

 private:
  std::vector<EventSystem*> systems_;  // not owned; each removes itself when disabled
};

}  // namespace engine
