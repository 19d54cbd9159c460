// Settings for a whole UI subtree: its alpha multiplies the alpha of everything below it, and it can make the
// subtree non-interactable or let pointers pass through it. A disabled group has no effect.
#pragma once

#include "engine/scene/component.h"

namespace engine {

class CanvasGroup : public ComponentOf<CanvasGroup> {
 public:
  float alpha() const { return alpha_; }
  void alpha(float a);  // clamped to [0, 1]; non-finite values are ignored
  bool interactable() const { return interactable_; }
  void interactable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }  // false: no element below takes a pointer
  void blocksRaycasts(bool on) { blocksRaycasts_ = on; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }  // the groups above stop counting here
  void ignoreParentGroups(bool on) { ignoreParentGroups_ = on; }

  // What the groups on `object` and above it make of it.
  static float CombinedAlpha(const GameObject& object);
  static bool AllowsInteraction(const GameObject& object);

  int AnimatedProperty(std::string_view name) const override;  // "alpha"
  void SetAnimatedValue(int property, float value) override;

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
