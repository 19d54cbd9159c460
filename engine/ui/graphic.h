// The base of everything the UI draws (Image, Text): a colour, and whether it takes pointers. The renderer
// draws enabled graphics on active objects in hierarchy order (later siblings on top) with the alpha
// EffectiveAlpha gives. A transparent graphic still takes pointers; turn raycastTarget off for labels that
// must let presses through.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec4.hpp>

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  glm::vec4 color() const { return color_; }  // RGBA, 0..1
  void color(glm::vec4 c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }  // default true
  void raycastTarget(bool on) { raycastTarget_ = on; }

  RectTransform* rectTransform() const;  // the object's; null when it has none
  float EffectiveAlpha() const;          // colour alpha times the canvas groups above

  // "color.r", "color.g", "color.b", "color.a".
  int AnimatedProperty(std::string_view name) const override;
  void SetAnimatedValue(int property, float value) override;

 protected:
  Graphic() = default;
  Graphic(const Graphic& other);  // settings only

 private:
  glm::vec4 color_{1.0f};
  bool raycastTarget_ = true;
  mutable RectTransform* rect_ = nullptr;  // looked up on first need
};

}  // namespace engine
