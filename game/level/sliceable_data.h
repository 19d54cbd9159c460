// A fruit: its room on a lane, how it is placed (scale, offsets, turn), its juice colours, and what the
// renderer needs to draw it (body colour, shape, size, number of pieces).
#pragma once

#include "game/level/skin.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string_view>

enum class FruitShape { Sphere, Ellipsoid, Banana, Pear, Cone, Cylinder };

class SliceableData : public Skin {
 public:
  explicit SliceableData(std::string assetName) : Skin(std::move(assetName)) {}

  glm::vec4 colorA{1.0f};      // juice particles: one end of the start-colour range
  glm::vec4 colorB{1.0f};      // the other end
  float distance = 0.0f;       // scene units along the run: the lane cursor advances by it
  float scale = 1.0f;          // uniform local scale of a placed copy
  float positionXPlus = 0.0f;  // scene units added to a placed copy's x (never to the cursor)
  float positionYPlus = 0.0f;  // scene units added to a placed copy's y
  float rotateY = 0.0f;        // degrees about the copy's own vertical axis, added at every placement

  // Drawing. The whole fruit spans `size` (scene units, before `scale`) with its bottom at the root;
  // it is cut into `pieces` slabs one after the other along the run direction.
  glm::vec4 bodyColor{1.0f};
  FruitShape shape = FruitShape::Sphere;
  glm::vec3 size{0.5f};
  int32_t pieces = 2;
};

bool FruitShapeFromName(std::string_view name, FruitShape* out);
std::string_view FruitShapeName(FruitShape shape);
