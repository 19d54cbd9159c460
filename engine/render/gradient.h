// A colour gradient: colour keys at positions 0..1, evaluated by linear interpolation (RGBA, each 0..1).
// Colours are glm::vec4 (r, g, b, a) so that any renderer can take them as they are.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {

struct GradientColorKey {
  glm::vec4 color{1.0f};
  float time = 0.0f;  // position along the gradient, 0..1
};

class Gradient {
 public:
  Gradient() = default;
  // Keys are kept sorted by time (a stable sort: equal times keep their order).
  explicit Gradient(std::vector<GradientColorKey> keys, std::string name = {});

  void SetKeys(std::vector<GradientColorKey> keys);
  const std::vector<GradientColorKey>& colorKeys() const { return keys_; }
  const std::string& name() const { return name_; }  // for logs and tools; no effect on colours

  // The colour at `t`: the first key's colour at or before its time, the last key's at or after its
  // time, linear in between. A gradient without keys answers opaque white.
  glm::vec4 Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> keys_;
  std::string name_;
};

}  // namespace engine
