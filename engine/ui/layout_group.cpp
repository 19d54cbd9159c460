// Layout groups: change detection, and the grid and vertical placements.
#include "engine/ui/layout_group.h"

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Places a group's active children inside its rectangle, and only after a change. LayoutIfDirty
// collects the children with a snapshot of the inputs the subclass reads, compares it with the
// previous one and calls the subclass's Layout, which positions each child through Place. A copy
// takes the settings only, so it starts dirty and lays out its own children.
LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : Component(other), padding_(other.padding_), childAlignment_(other.childAlignment_) {}

void LayoutGroup::Collect() {
  children_.clear();
  now_.clear();
  for (GameObject* c : gameObject().children()) {
    if (!c->activeSelf() || c->destroyPending()) continue;
    if (auto* rt = c->GetComponent<RectTransform>()) {
      children_.push_back(rt);
      now_.push_back(Seen{rt, ChildInput(*rt)});
    }
  }
}

bool LayoutGroup::LayoutIfDirty() {
  auto* own = gameObject().GetComponent<RectTransform>();
  if (!own) return false;
  Collect();
  const uint64_t revision = own->revision();
  // The snapshots hold child pointers in sibling order, so a reordering alone also causes a
  // layout.
  if (!dirty_ && revision == seenRevision_ && now_ == seen_) return false;
  Layout(own->rect(), children_);
  dirty_ = false;
  seenRevision_ = revision;
  // What the children look like after the layout is the state to compare against next time.
  for (size_t i = 0; i < children_.size(); ++i) now_[i].input = ChildInput(*children_[i]);
  // Swapping keeps both buffers' storage for reuse.
  std::swap(seen_, now_);
  return true;
}

void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
  child.anchorMin({0.0f, 1.0f});
  child.anchorMax({0.0f, 1.0f});
  child.sizeDelta(size);
  const glm::vec2 pivot = child.pivot();
  // Anchored positions grow upwards from the top left anchor, hence the minus signs. A 100 x 40
  // child with pivot 0.5 at topLeft (10, 20) gets (60, -40).
  child.anchoredPosition({topLeft.x + size.x * pivot.x, -topLeft.y - size.y * (1.0f - pivot.y)});
}

void GridLayoutGroup::Layout(const Rect& area, const std::vector<RectTransform*>& children) {
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const RectOffset& pad = padding();
  const glm::vec2 available{area.width() - pad.horizontal(), area.height() - pad.vertical()};

  int columns = 1;
  switch (constraint_) {
    case Constraint::FixedColumnCount:
      columns = constraintCount_;
      break;
    case Constraint::FixedRowCount:
      // Rounds up: 7 children in 3 rows need 3 columns.
      columns = (n + constraintCount_ - 1) / constraintCount_;
      break;
    case Constraint::Flexible: {
      const float step = cellSize_.x + spacing_.x;
      // The last column has no gap after it, so one spacing is added before dividing: width 320,
      // cell 100 and spacing 10 give 330 / 110 = 3. The small extra keeps rounding from losing a
      // column that just fits.
      columns = step > 0 ? static_cast<int>(std::floor((available.x + spacing_.x + 0.001f) / step)) : n;
      break;
    }
  }
  // At least 1 keeps the divisions below valid; at most n lets a short single row be aligned by
  // its real width.
  columns = std::clamp(columns, 1, n);
  const int rows = (n + columns - 1) / columns;

  // Counts of children: exact as floats.
  const auto across = static_cast<float>(columns);
  const auto down = static_cast<float>(rows);
  const glm::vec2 block{across * cellSize_.x + (across - 1) * spacing_.x,
                        down * cellSize_.y + (down - 1) * spacing_.y};
  const glm::vec2 start =
      glm::vec2(pad.left, pad.top) + (available - block) * AlignmentShares(childAlignment());
  for (int i = 0; i < n; ++i) {
    const int col = i % columns;
    const int row = i / columns;
    Place(*children[static_cast<size_t>(i)], start + glm::vec2(col, row) * (cellSize_ + spacing_), cellSize_);
  }
}

glm::vec2 VerticalLayoutGroup::ChildInput(const RectTransform& child) const {
  const glm::vec2 size = child.rect().size;
  // A controlled width is this group's own output, so it is left out of the comparison.
  return {controlWidth_ ? 0.0f : size.x, size.y};
}

void VerticalLayoutGroup::Layout(const Rect& area, const std::vector<RectTransform*>& children) {
  if (children.empty()) return;
  const RectOffset& pad = padding();
  const glm::vec2 available{area.width() - pad.horizontal(), area.height() - pad.vertical()};
  // There is one gap fewer than children; the early return above keeps the unsigned subtraction
  // from wrapping.
  float total = spacing_ * static_cast<float>(children.size() - 1);
  for (const RectTransform* c : children) total += c->rect().height();
  const glm::vec2 shares = AlignmentShares(childAlignment());
  float y = pad.top + (available.y - total) * shares.y;
  for (RectTransform* c : children) {
    const glm::vec2 size{controlWidth_ ? available.x : c->rect().width(), c->rect().height()};
    const float x = pad.left + (available.x - size.x) * shares.x;
    Place(*c, {x, y}, size);
    y += size.y + spacing_;
  }
}

}  // namespace engine
