// Graphic: colour, raycast flag, effective alpha.
#include "engine/ui/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Holds what drawn UI elements share: a rectangle looked up once, opacity combined with the groups
// above, and colour channels animated by index. A copy leaves the cached rectangle null, so it
// looks up its own object's.
Graphic::Graphic(const Graphic& other)
    : Component(other), color_(other.color_), raycastTarget_(other.raycastTarget_) {}

RectTransform* Graphic::rectTransform() const {
  if (!rect_) rect_ = gameObject().GetComponent<RectTransform>();
  return rect_;
}

float Graphic::EffectiveAlpha() const {
  return color_.w * CanvasGroup::CombinedAlpha(gameObject());
}

int Graphic::AnimatedProperty(std::string_view name) const {
  if (name == "color.r") return 0;
  if (name == "color.g") return 1;
  if (name == "color.b") return 2;
  if (name == "color.a") return 3;
  return -1;
}

void Graphic::SetAnimatedValue(int property, float value) {
  // An unknown name's -1 is ignored here.
  if (property >= 0 && property < 4) color_[property] = value;
}

}  // namespace engine
