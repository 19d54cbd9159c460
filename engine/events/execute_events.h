// Delivery of an event to the components of an object, or to the first object up the hierarchy that
// answers it. Only active and enabled components are called.
#pragma once

#include "engine/scene/game_object.h"

#include <cstddef>

namespace engine {

struct ExecuteEvents {
  // Whether `object` has an active, enabled component implementing H.
  template <class H>
  static bool CanHandle(const GameObject& object) {
    for (const auto& c : object.components())
      if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
  }

  // Calls `call(handler)` on every component of `target` implementing H, in order. True when any did.
  template <class H, class F>
  static bool Execute(GameObject* target, F&& call) {
    if (!target) return false;
    bool any = false;
    // By index: a handler may add components.
    for (size_t i = 0; i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c)) {
        call(*h);
        any = true;
      }
    }
    return any;
  }

  // `from` itself or its nearest ancestor that answers H; null when none does.
  template <class H>
  static GameObject* GetEventHandler(GameObject* from) {
    for (GameObject* o = from; o; o = o->parent())
      if (CanHandle<H>(*o)) return o;
    return nullptr;
  }
};

}  // namespace engine
