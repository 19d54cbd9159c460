// ScrollRect: dragging and clamping the content.
#include "engine/ui/scroll_rect.h"

#include "engine/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Scrolling is a matter of writing the content's anchoredPosition, from a drag, the wheel or a
// normalized position. Each of these paths finishes in Clamp, which passes the correction found by
// Overshoot to MoveContent. Measurements are made on canvas rectangles, so they are divided by the
// content's parent frame scale before they reach anchoredPosition. One pointer at a time owns a
// drag, and its start values stay fixed until that pointer ends it.
ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentOf<ScrollRect>(other),
      content_(other.content_),
      viewport_(other.viewport_),
      vertical_(other.vertical_),
      horizontal_(other.horizontal_) {}

// The copy constructor took over the source's references, so both go through the clone map here.
void ScrollRect::OnCloned(const CloneMap& map) {
  content_ = map.MapComponent(content_.get());
  viewport_ = map.MapComponent(viewport_.get());
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

glm::vec2 ScrollRect::Overshoot() const {
  RectTransform* c = content();
  RectTransform* v = viewport();
  if (!c || !v) return glm::vec2(0.0f);
  const Rect cr = c->canvasRect();
  const Rect vr = v->canvasRect();
  // With the viewport at y 0..100 and the content at -150..50, the top falls short, so move.y is
  // 50 and the content lands on -100..100.
  glm::vec2 move{0.0f};
  // Vertical: the top is held when the content is short; otherwise neither end may show a gap.
  if (cr.height() <= vr.height() || cr.max().y < vr.max().y)
    move.y = vr.max().y - cr.max().y;
  else if (cr.min.y > vr.min.y)
    move.y = vr.min.y - cr.min.y;
  // Horizontal: the same with the left edge held.
  if (cr.width() <= vr.width() || cr.min.x > vr.min.x)
    move.x = vr.min.x - cr.min.x;
  else if (cr.max().x < vr.max().x)
    move.x = vr.max().x - cr.max().x;
  // Zeroing a disabled axis makes Clamp leave the content where it is on that axis.
  if (!vertical_) move.y = 0;
  if (!horizontal_) move.x = 0;
  return move;
}

void ScrollRect::MoveContent(glm::vec2 canvasDelta) {
  RectTransform* c = content();
  if (!c || canvasDelta == glm::vec2(0.0f)) return;
  const glm::vec2 s = c->parentFrameScale();
  // A canvas distance of 10 under a parent scale of 2 is 5 units here. An axis scaled to zero
  // stays put instead of dividing by zero.
  glm::vec2 d{s.x != 0 ? canvasDelta.x / s.x : 0.0f, s.y != 0 ? canvasDelta.y / s.y : 0.0f};
  c->anchoredPosition(c->anchoredPosition() + d);
}

void ScrollRect::LateUpdate() {
  const Input& in = engine().input();
  RectTransform* v = viewport();
  // The wheel is ignored during a drag, because the next OnDrag would overwrite its movement with
  // a position counted from the drag's start.
  if (vertical_ && !dragging_ && in.WheelLines() != 0.0f && v && v->ContainsScreenPoint(in.WheelPosition())) {
    // Turned towards the top, the content goes down to show what is above; canvas y grows upwards.
    MoveContent({0.0f, -in.WheelLines() * wheelStep_});
  }
  // Runs without input too, so a content or viewport that changed size is realigned.
  Clamp();
}

void ScrollRect::Clamp() {
  MoveContent(Overshoot());
}

float ScrollRect::verticalNormalizedPosition() const {
  RectTransform* c = content();
  RectTransform* v = viewport();
  if (!c || !v) return 1.0f;
  const Rect cr = c->canvasRect();
  const Rect vr = v->canvasRect();
  const float range = cr.height() - vr.height();
  if (range <= 0) return 1.0f;
  // Viewport bottom 0, content bottom -50 and a range of 200 give 50 / 200 = 0.25.
  return std::clamp((vr.min.y - cr.min.y) / range, 0.0f, 1.0f);
}

void ScrollRect::verticalNormalizedPosition(float value) {
  RectTransform* c = content();
  RectTransform* v = viewport();
  if (!c || !v || !std::isfinite(value)) return;
  const Rect cr = c->canvasRect();
  const Rect vr = v->canvasRect();
  const float range = std::max(0.0f, cr.height() - vr.height());
  const float wantedMin = vr.min.y - std::clamp(value, 0.0f, 1.0f) * range;
  MoveContent({0.0f, wantedMin - cr.min.y});
  // Content shorter than the viewport has range 0 and was just put at the bottom; with vertical
  // scrolling on, this lifts it back to the top.
  Clamp();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  // A second pointer cannot take over a running drag.
  if (!eventData.IsPrimary() || dragging_ || !content()) return;
  dragging_ = true;
  dragPointer_ = eventData.pointerId;
  dragStartPointer_ = eventData.pressPosition;  // the content follows the finger from where it went down
  dragStartContent_ = content()->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* c = content();
  if (!dragging_ || !(eventData.pointerId == dragPointer_) || !c) return;
  Canvas* canvas = c->rootCanvas();
  const float pixelsPerUnit = canvas ? canvas->scaleFactor() : 1.0f;
  // Screen y grows downwards, canvas y upwards.
  glm::vec2 moved = (eventData.position - dragStartPointer_) / pixelsPerUnit;
  moved.y = -moved.y;
  if (!vertical_) moved.y = 0;
  if (!horizontal_) moved.x = 0;
  const glm::vec2 s = c->parentFrameScale();
  // Counted from the drag's start, not from the last event, so after pulling past an end the
  // pointer must return the same distance before the content follows again.
  glm::vec2 target =
      dragStartContent_ + glm::vec2(s.x != 0 ? moved.x / s.x : 0.0f, s.y != 0 ? moved.y / s.y : 0.0f);
  c->anchoredPosition(target);
  Clamp();
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.pointerId == dragPointer_) dragging_ = false;
}

}  // namespace engine
