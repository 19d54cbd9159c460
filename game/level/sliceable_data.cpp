// Fruit shape names of the catalogue files.
#include "game/level/sliceable_data.h"

#include <array>
#include <utility>

namespace {
// Translates fruit shapes to and from their catalogue names by scanning one table, so both
// directions agree.
constexpr std::array<std::pair<std::string_view, FruitShape>, 6> kFruitShapes{{
    {"sphere", FruitShape::Sphere},
    {"ellipsoid", FruitShape::Ellipsoid},
    {"banana", FruitShape::Banana},
    {"pear", FruitShape::Pear},
    {"cone", FruitShape::Cone},
    {"cylinder", FruitShape::Cylinder},
}};
}  // namespace

// Exact, case-sensitive match; *out is written only on success, so a caller's default survives an
// unknown name.
bool FruitShapeFromName(std::string_view name, FruitShape* out) {
  for (const auto& [n, s] : kFruitShapes)
    if (n == name) {
      *out = s;
      return true;
    }
  return false;
}

std::string_view FruitShapeName(FruitShape shape) {
  for (const auto& [n, s] : kFruitShapes)
    if (s == shape) return n;
  // Fallback for a shape the table lacks.
  return "sphere";
}
