// Small value types of the UI: rectangles in canvas units, padding, and the nine alignments.
// Canvas units: origin at the bottom left of the canvas, y up (screen pixels have y down).
#pragma once

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
  glm::vec2 min{0.0f};   // bottom left
  glm::vec2 size{0.0f};  // width, height; never negative once computed

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  bool Contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const Rect&) const = default;
};

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// Horizontal share (0 left .. 1 right) and vertical share measured down from the top (0 upper .. 1 lower).
inline glm::vec2 AlignmentShares(TextAnchor a) {
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace engine
