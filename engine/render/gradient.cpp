// Colour gradient evaluation.
#include "engine/render/gradient.h"

#include <algorithm>

namespace engine {

// Keys are sorted by time whenever they are set, so Evaluate can scan from the front and blend the
// first neighbouring pair that encloses t.
Gradient::Gradient(std::vector<GradientColorKey> keys, std::string name) : name_(std::move(name)) {
  SetKeys(std::move(keys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

glm::vec4 Gradient::Evaluate(float t) const {
  if (keys_.empty()) return glm::vec4(1.0f);
  if (!(t > keys_.front().time)) return keys_.front().color;  // also catches NaN
  if (t >= keys_.back().time) return keys_.back().color;
  for (size_t i = 1; i < keys_.size(); ++i) {
    const GradientColorKey& b = keys_[i];
    // The first key not before t closes the pair, so the key before it lies earlier than t.
    if (t > b.time) continue;
    const GradientColorKey& a = keys_[i - 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.color;
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25, a quarter of the way to b.
    const float f = (t - a.time) / span;
    return a.color + (b.color - a.color) * f;
  }
  return keys_.back().color;
}

}  // namespace engine
