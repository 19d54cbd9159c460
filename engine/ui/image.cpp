// Image: fill amount and its animation binding.
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kFillAmount = 100;  // clear of Graphic's indexes
}

void Image::fillAmount(float amount) {
  if (std::isfinite(amount)) fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

int Image::AnimatedProperty(std::string_view name) const {
  if (name == "fillAmount") return kFillAmount;
  return Graphic::AnimatedProperty(name);
}

void Image::SetAnimatedValue(int property, float value) {
  if (property == kFillAmount)
    fillAmount(value);
  else
    Graphic::SetAnimatedValue(property, value);
}

}  // namespace engine
