// A line drawn through points, coloured along its length by a gradient (the renderer reads it; nothing
// here draws). Points are world positions when useWorldSpace is true, else local to the object.
#pragma once

#include "engine/render/gradient.h"
#include "engine/scene/component.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class LineRenderer : public ComponentOf<LineRenderer> {
 public:
  std::vector<glm::vec3> points;
  Gradient colorGradient;   // t = 0 at the first point, 1 at the last, by length along the line
  float startWidth = 0.1f;  // scene units
  float endWidth = 0.1f;    // scene units
  bool useWorldSpace = true;
};

}  // namespace engine
