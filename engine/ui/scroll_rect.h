// A scroll view: a content rectangle that a pointer drags inside a viewport, vertically (and horizontally
// when enabled), held so that the content never leaves a gap at either end (content shorter than the
// viewport stays aligned to its top). No inertia. Put a RectMask on the viewport so that cells scrolled out
// of it neither draw nor take presses. A mouse wheel turned over the viewport scrolls it too.
#pragma once

#include "engine/events/event_handlers.h"
#include "engine/input/input.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec2.hpp>

namespace engine {

class RectTransform;

class ScrollRect : public ComponentOf<ScrollRect>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& other);

  RectTransform* content() const { return content_.get(); }
  void content(RectTransform* rt) { content_ = rt; }
  RectTransform* viewport() const;  // the set one, else this object's own RectTransform
  void viewport(RectTransform* rt) { viewport_ = rt; }
  bool vertical() const { return vertical_; }  // default true
  void vertical(bool on) { vertical_ = on; }
  bool horizontal() const { return horizontal_; }  // default false
  void horizontal(bool on) { horizontal_ = on; }
  bool dragging() const { return dragging_; }
  float wheelStep() const { return wheelStep_; }  // canvas units per wheel line; default 120
  void wheelStep(float units) { wheelStep_ = units; }

  // 1: the top of the content shows, 0: its bottom. Content no taller than the viewport answers 1.
  float verticalNormalizedPosition() const;
  void verticalNormalizedPosition(float value);
  // Moves the content back inside its bounds; runs every LateUpdate.
  void Clamp();

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void LateUpdate() override;
  void OnDisable() override { dragging_ = false; }
  void OnCloned(const CloneMap& map) override;

 private:
  // How far (canvas units) the content must move to be inside its bounds.
  glm::vec2 Overshoot() const;
  void MoveContent(glm::vec2 canvasDelta);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool vertical_ = true;
  bool horizontal_ = false;
  bool dragging_ = false;
  float wheelStep_ = 120.0f;
  PointerId dragPointer_;
  glm::vec2 dragStartPointer_{0.0f};  // screen pixels
  glm::vec2 dragStartContent_{0.0f};  // content anchoredPosition
};

}  // namespace engine
