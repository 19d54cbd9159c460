// Layout groups place their active children (those with a RectTransform) inside their own rectangle: they set
// each child's anchors to their top left corner, its anchored position and its size. They lay out in
// LateUpdate, and only when something they depend on changed (their settings, their rectangle, which
// children are active and in what order, the children's sizes they keep); LayoutIfDirty does it at once.
//
// GridLayoutGroup: cells of cellSize with spacing, filled row by row from the top left, in a fixed number of
// columns (or rows), or as many columns as fit. VerticalLayoutGroup: children stacked from the top with
// spacing, each keeping its height; with childControlWidth they take the full width inside the padding.
// In both, childAlignment places the block of children inside the padded rectangle.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/ui_types.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class RectTransform;

class LayoutGroup : public Component {
 public:
  const RectOffset& padding() const { return padding_; }
  void padding(RectOffset p) { Change(padding_, p); }
  TextAnchor childAlignment() const { return childAlignment_; }
  void childAlignment(TextAnchor a) { Change(childAlignment_, a); }

  // Lays out now when needed; true when it did.
  bool LayoutIfDirty();

  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override { LayoutIfDirty(); }

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& other);  // settings only

  template <class T>
  void Change(T& field, const T& v) {
    if (field == v) return;
    field = v;
    dirty_ = true;
  }
  // Places `children` (active, with a RectTransform, in order) inside `area`, the group's own rectangle.
  virtual void Layout(const Rect& area, const std::vector<RectTransform*>& children) = 0;
  // What of a child this group reads (its size, say): a change of it calls for a new layout.
  virtual glm::vec2 ChildInput(const RectTransform&) const { return glm::vec2(0.0f); }
  // Puts a child's rectangle at `topLeft` (measured right and down from the area's top left) with `size`.
  static void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);

 private:
  struct Seen {
    const RectTransform* child;
    glm::vec2 input;
    bool operator==(const Seen&) const = default;
  };
  void Collect();

  RectOffset padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  bool dirty_ = true;
  uint64_t seenRevision_ = 0;
  std::vector<RectTransform*> children_;  // reused each frame
  std::vector<Seen> seen_, now_;
};

class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  glm::vec2 cellSize() const { return cellSize_; }  // default 100 x 100
  void cellSize(glm::vec2 s) { Change(cellSize_, s); }
  glm::vec2 spacing() const { return spacing_; }
  void spacing(glm::vec2 s) { Change(spacing_, s); }
  Constraint constraint() const { return constraint_; }
  void constraint(Constraint c) { Change(constraint_, c); }
  int constraintCount() const { return constraintCount_; }  // at least 1
  void constraintCount(int n) { Change(constraintCount_, n < 1 ? 1 : n); }

 protected:
  void Layout(const Rect& area, const std::vector<RectTransform*>& children) override;

 private:
  glm::vec2 cellSize_{100.0f};
  glm::vec2 spacing_{0.0f};
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

class VerticalLayoutGroup : public ComponentOf<VerticalLayoutGroup, LayoutGroup> {
 public:
  float spacing() const { return spacing_; }
  void spacing(float s) { Change(spacing_, s); }
  bool childControlWidth() const { return controlWidth_; }  // default true
  void childControlWidth(bool on) { Change(controlWidth_, on); }

 protected:
  void Layout(const Rect& area, const std::vector<RectTransform*>& children) override;
  glm::vec2 ChildInput(const RectTransform& child) const override;

 private:
  float spacing_ = 0.0f;
  bool controlWidth_ = true;
};

}  // namespace engine
