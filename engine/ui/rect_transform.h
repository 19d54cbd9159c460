// The rectangle of a UI object, laid out in its parent's rectangle by anchors, pivot, position and size.
//
// - anchorMin/anchorMax: corners of the anchor area as fractions of the parent's rectangle (0,0 bottom left).
//   anchoredPosition: the pivot's offset from the anchor area's point at the pivot fraction. sizeDelta: how
//   much larger than the anchor area the rectangle is. pivot: fractions of the own rectangle. All in canvas
//   units.
// - rect() is the rectangle in the parent's frame (the numbers layout works in); canvasRect() is where it
//   lands on the canvas once the object's and its ancestors' transform scales (about each pivot) are applied.
//   Transform position and rotation play no part.
// - The root of a UI tree is an object with a Canvas and a RectTransform; its rectangle is the whole canvas.
// - Cheap to ask every frame: the rectangle is recomputed only when one of its inputs changed (own settings,
//   parent rectangle, own scale, canvas size); revision() counts real changes.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"
#include "engine/ui/ui_types.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class Canvas;

class RectTransform : public ComponentOf<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& other);  // settings only

  // The object's RectTransform, added when missing.
  static RectTransform& Ensure(GameObject& object);

  glm::vec2 anchorMin() const { return anchorMin_; }
  void anchorMin(glm::vec2 v) { Set(anchorMin_, v); }
  glm::vec2 anchorMax() const { return anchorMax_; }
  void anchorMax(glm::vec2 v) { Set(anchorMax_, v); }
  glm::vec2 pivot() const { return pivot_; }
  void pivot(glm::vec2 v) { Set(pivot_, v); }
  glm::vec2 anchoredPosition() const { return anchoredPosition_; }
  void anchoredPosition(glm::vec2 v) { Set(anchoredPosition_, v); }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void sizeDelta(glm::vec2 v) { Set(sizeDelta_, v); }
  // Corners relative to the anchor area's corners (bottom left, top right); setting one keeps the other.
  glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  void offsetMin(glm::vec2 v);
  glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
  void offsetMax(glm::vec2 v);
  // Anchors at both corners of the parent with these insets (left, bottom, right, top).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  const Rect& rect() const;            // in the parent's frame (= this object's own frame before its scale)
  Rect canvasRect() const;             // on the root canvas
  glm::vec2 frameScale() const;        // canvas units per unit of this object's own frame
  glm::vec2 parentFrameScale() const;  // the same for the parent's frame (anchoredPosition's units)
  uint64_t revision() const;   // changes whenever rect() or the frame's placement on the canvas changes
  Canvas* rootCanvas() const;  // the Canvas at the root of this UI tree, or null

  // Whether a point in screen pixels (origin top left) is inside the rectangle.
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;

  // "anchoredPosition.x", "anchoredPosition.y", "sizeDelta.x", "sizeDelta.y".
  int AnimatedProperty(std::string_view name) const override;
  void SetAnimatedValue(int property, float value) override;

 private:
  struct Frame {  // maps a frame to canvas units: canvas = scale * p + offset
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 Apply(glm::vec2 p) const { return scale * p + offset; }
  };
  void Set(glm::vec2& field, glm::vec2 v) {
    if (field == v) return;
    field = v;
    dirty_ = true;
  }
  void Validate() const;
  const RectTransform* ParentRect() const;

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};

  // Cache, validated on each read.
  mutable bool dirty_ = true;
  mutable Rect rect_;
  mutable Frame frame_;        // this object's own frame
  mutable Frame parentFrame_;  // its parent's frame
  mutable uint64_t revision_ = 0;
  mutable uint64_t parentRevision_ = 0;
  mutable ObjectRef parentObject_;
  mutable const RectTransform* parentRect_ = nullptr;
  mutable glm::vec2 scale_{1.0f};
  mutable glm::vec2 canvasSize_{0.0f};
  mutable bool isRoot_ = false;
};

}  // namespace engine
