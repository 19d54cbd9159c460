// RectTransform: anchor layout and its validated cache.
#include "engine/ui/rect_transform.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

#include <glm/common.hpp>

#include <algorithm>

namespace engine {

namespace {
// Turns anchors, pivot, position and size into a rectangle and a scale frame, cached until an
// input changes. Reads of the rectangle, frame scales or revision go through Validate, which
// brings the parent up to date first and then compares its revision, the local scale and the
// canvas size with those last used. The revision rises only when the result differs, so children
// and layout groups can detect a change by comparing one number.
enum Prop { kPosX, kPosY, kSizeX, kSizeY };
}

// Copies the settings only; the cached parent and results belong to the source's place in the
// tree.
RectTransform::RectTransform(const RectTransform& other)
    : ComponentOf<RectTransform>(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      anchoredPosition_(other.anchoredPosition_),
      sizeDelta_(other.sizeDelta_) {}

RectTransform& RectTransform::Ensure(GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

// Moves the lower left corner and leaves the upper right where it is. With pivot 0.5, raising the
// offset by 10 shrinks the size by 10 and shifts the position by 5.
void RectTransform::offsetMin(glm::vec2 v) {
  glm::vec2 delta = v - offsetMin();
  sizeDelta(sizeDelta_ - delta);
  anchoredPosition(anchoredPosition_ + delta * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::offsetMax(glm::vec2 v) {
  glm::vec2 delta = v - offsetMax();
  sizeDelta(sizeDelta_ + delta);
  anchoredPosition(anchoredPosition_ + delta * pivot_);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin({0.0f, 0.0f});
  anchorMax({1.0f, 1.0f});
  offsetMin({left, bottom});
  // Right and top are insets, while offsetMax grows outwards, hence the signs.
  offsetMax({-right, -top});
}

const RectTransform* RectTransform::ParentRect() const {
  GameObject* parent = gameObject().parent();
  // Components are never removed, so the parent's RectTransform stays the same while the parent does.
  if (parentObject_.get() != parent || (parent && !parentRect_)) {
    // A parent without a RectTransform is looked up again on each call, since one may be added
    // later.
    parentObject_ = parent;
    parentRect_ = parent ? parent->GetComponent<RectTransform>() : nullptr;
    // A new parent's revision counts its own changes: two cells built alike share numbers.
    dirty_ = true;
  }
  return parentRect_;
}

void RectTransform::Validate() const {
  const RectTransform* parent = ParentRect();
  // A Canvas makes this a root only when no parent rectangle exists; a nested one is laid out like
  // any other child.
  Canvas* canvas = parent ? nullptr : gameObject().GetComponent<Canvas>();
  const bool root = canvas != nullptr;
  const glm::vec2 canvasSize = root ? canvas->size() : glm::vec2(0.0f);
  const glm::vec3 s3 = gameObject().transform().localScale;
  const glm::vec2 scale = root ? glm::vec2(1.0f) : glm::vec2(s3.x, s3.y);
  uint64_t parentRevision = 0;
  if (parent) {
    // Must precede the comparison below: the parent's revision is current only once it has been
    // validated, which in turn validates its own ancestors.
    parent->Validate();
    parentRevision = parent->revision_;
  }
  if (!dirty_ && root == isRoot_ && parentRevision == parentRevision_ && scale == scale_ &&
      canvasSize == canvasSize_)
    return;
  dirty_ = false;
  isRoot_ = root;
  parentRevision_ = parentRevision;
  scale_ = scale;
  canvasSize_ = canvasSize;

  Rect r;
  Frame frame, parentFrame;
  if (root) {
    r.size = canvasSize;
  } else {
    const Rect pr = parent ? parent->rect_ : Rect{};
    parentFrame = parent ? parent->frame_ : Frame{};
    const glm::vec2 aMin = pr.min + pr.size * anchorMin_;
    const glm::vec2 aMax = pr.min + pr.size * anchorMax_;
    // Along one axis, with a parent from 0 to 200, anchors and pivot at 0.5, position 10 and size
    // delta 50, the pivot lands at 110 and the rectangle starts at 85.
    const glm::vec2 pivotAt = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    r.size = glm::max((aMax - aMin) + sizeDelta_, glm::vec2(0.0f));
    r.min = pivotAt - r.size * pivot_;
    // Own frame: the parent's, scaled about the pivot.
    frame.scale = parentFrame.scale * scale;
    // The offset keeps the pivot still: at pivot 100 and scale 2 it is -100 before the parent's
    // frame, and 2 * 100 - 100 is 100 again.
    frame.offset = parentFrame.Apply(pivotAt - scale * pivotAt);
  }
  const bool changed = !(r == rect_) || frame.scale != frame_.scale || frame.offset != frame_.offset ||
                       parentFrame.scale != parentFrame_.scale || parentFrame.offset != parentFrame_.offset;
  rect_ = r;
  frame_ = frame;
  parentFrame_ = parentFrame;
  // An equal result keeps the number, so children need not recompute.
  if (changed) ++revision_;
}

const Rect& RectTransform::rect() const {
  Validate();
  return rect_;
}

Rect RectTransform::canvasRect() const {
  Validate();
  glm::vec2 a = frame_.Apply(rect_.min);
  glm::vec2 b = frame_.Apply(rect_.max());
  Rect out;
  // A negative scale swaps the corners; taking the minimum and maximum keeps the size from going
  // negative.
  out.min = glm::min(a, b);
  out.size = glm::max(a, b) - out.min;
  return out;
}

glm::vec2 RectTransform::frameScale() const {
  Validate();
  return frame_.scale;
}

glm::vec2 RectTransform::parentFrameScale() const {
  Validate();
  return parentFrame_.scale;
}

uint64_t RectTransform::revision() const {
  Validate();
  return revision_;
}

// Later finds overwrite earlier ones, so the outermost canvas wins.
Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
  Canvas* canvas = rootCanvas();
  if (!canvas) return false;
  return canvasRect().Contains(canvas->ScreenToCanvas(screenPoint));
}

int RectTransform::AnimatedProperty(std::string_view name) const {
  if (name == "anchoredPosition.x") return kPosX;
  if (name == "anchoredPosition.y") return kPosY;
  if (name == "sizeDelta.x") return kSizeX;
  if (name == "sizeDelta.y") return kSizeY;
  return -1;
}

void RectTransform::SetAnimatedValue(int property, float value) {
  switch (property) {
    case kPosX:
      // Each case replaces one axis and keeps the other, so x and y can be animated separately.
      anchoredPosition({value, anchoredPosition_.y});
      break;
    case kPosY:
      anchoredPosition({anchoredPosition_.x, value});
      break;
    case kSizeX:
      sizeDelta({value, sizeDelta_.y});
      break;
    case kSizeY:
      sizeDelta({sizeDelta_.x, value});
      break;
    default:
      break;
  }
}

}  // namespace engine
