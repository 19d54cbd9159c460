// What the event system tells a UI element about a pointer or a selection change. Transient: valid for the
// duration of the call; keep copies of its values, never the object.
#pragma once

#include "engine/input/input.h"
#include "engine/scene/object_ref.h"

#include <glm/vec2.hpp>

namespace engine {

class EventSystem;

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* sender) : eventSystem_(sender) {}
  virtual ~BaseEventData() = default;
  BaseEventData(const BaseEventData&) = default;
  BaseEventData& operator=(const BaseEventData&) = default;

  EventSystem* eventSystem() const { return eventSystem_; }  // the dispatcher that sends it; may be null

 private:
  EventSystem* eventSystem_;
};

// One pointer (a finger, or one mouse button) as a dispatcher tracks it from its down to its up.
class PointerEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;

  PointerId pointerId;                         // device and finger (or mouse button)
  PointerButton button = PointerButton::Left;  // touches count as Left
  glm::vec2 position{0.0f};                    // screen pixels, origin at the top left
  glm::vec2 delta{0.0f};                       // since this pointer's previous event, pixels
  glm::vec2 pressPosition{0.0f};               // where it went down
  bool cancelled = false;                      // this up came from a cancel or a forced release
  bool eligibleForClick = false;               // cleared when a drag takes the pointer over
  bool dragging = false;
  bool useDragThreshold = true;  // a drag begins once it has moved the dispatcher's threshold

  ObjectRef pointerPress;     // the object that took the down (its down handler, else its click handler)
  ObjectRef rawPointerPress;  // the element hit at the down, before looking up the hierarchy
  ObjectRef pointerDrag;      // the object that receives drag events
  ObjectRef pointerEnter;     // the element the pointer is over
  ObjectRef pointerCurrentRaycast;  // the element under the pointer at this event

  bool IsPrimary() const { return button == PointerButton::Left; }
  bool IsTouch() const { return pointerId.device != kMouseDevice; }
};

}  // namespace engine
