// CanvasGroup: the combined effect of the groups above an object.
#include "engine/ui/canvas_group.h"

#include "engine/scene/game_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasGroup::alpha(float a) {
  if (std::isfinite(a)) alpha_ = std::clamp(a, 0.0f, 1.0f);
}

namespace {
// Calls f(group) for each enabled group from `object` up, until one ignores its parents' groups.
template <class F>
void ForEachGroup(const GameObject& object, F f) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& c : o->components())
      if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled()) {
        f(*g);
        stop = stop || g->ignoreParentGroups();
      }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::CombinedAlpha(const GameObject& object) {
  float a = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha(); });
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable(); });
  return ok;
}

int CanvasGroup::AnimatedProperty(std::string_view name) const {
  return name == "alpha" ? 0 : -1;
}

void CanvasGroup::SetAnimatedValue(int property, float value) {
  if (property == 0) alpha(value);
}

}  // namespace engine
