// The per-engine current event system.
#include "engine/events/event_system_registry.h"

#include "engine/engine.h"

#include <algorithm>
#include <memory>

namespace engine {

// Keeps an engine's enabled event systems in a list whose front is the current one, so removing
// the front hands the role to the next in line.
EventSystemRegistry& EventSystemRegistry::Of(Engine& engine) {
  if (auto* found = engine.container().TryResolve<EventSystemRegistry>()) return *found;
  return engine.container().BindNew(std::make_unique<EventSystemRegistry>());
}

EventSystemRegistry* EventSystemRegistry::Find(Engine& engine) {
  return engine.container().TryResolve<EventSystemRegistry>();
}

void EventSystemRegistry::current(EventSystem* system) {
  auto it = std::find(systems_.begin(), systems_.end(), system);
  if (it == systems_.end()) return;
  // Moves the chosen system to the front and keeps the others in order: making C current turns A,
  // B, C into C, A, B.
  std::rotate(systems_.begin(), it, it + 1);
}

void EventSystemRegistry::Add(EventSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void EventSystemRegistry::Remove(EventSystem* system) {
  std::erase(systems_, system);
}

}  // namespace engine
