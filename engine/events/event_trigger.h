// Pointer callbacks on an object without writing a component: scene code adds listeners for the pointer
// events it wants (a developer panel showing which side was pressed, for instance).
#pragma once

#include "engine/events/event_handlers.h"
#include "engine/events/listeners.h"
#include "engine/scene/component.h"

namespace engine {

class EventTrigger : public ComponentOf<EventTrigger>,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  Listeners<PointerEventData&>& onPointerDown() { return onPointerDown_; }
  Listeners<PointerEventData&>& onPointerUp() { return onPointerUp_; }
  Listeners<PointerEventData&>& onPointerClick() { return onPointerClick_; }

  void OnPointerDown(PointerEventData& eventData) override { onPointerDown_.Invoke(eventData); }
  void OnPointerUp(PointerEventData& eventData) override { onPointerUp_.Invoke(eventData); }
  void OnPointerClick(PointerEventData& eventData) override { onPointerClick_.Invoke(eventData); }

 private:
  Listeners<PointerEventData&> onPointerDown_;
  Listeners<PointerEventData&> onPointerUp_;
  Listeners<PointerEventData&> onPointerClick_;
};

}  // namespace engine
