// The event system: per-pointer press tables, routing of downs, ups, clicks, drags and hover, selection.
#include "engine/events/event_system.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/events/event_handlers.h"
#include "engine/events/event_system_registry.h"
#include "engine/events/execute_events.h"
#include "engine/ui/graphic_raycaster.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

// Turns the frame's pointer events into handler calls on UI objects and keeps track of the
// selected object. Update lets only the current system run Process, which passes downs, moves and
// ups to their own steps. A down raycasts, picks the press and drag targets and stores them under
// the pointer's id; a later move or up looks that entry up and is dropped when there is none. The
// steps work on a local copy of the entry, because a handler may disable this system and empty the
// table while they run.
EventSystem::EventSystem(const EventSystem& other)
    : ComponentOf<EventSystem>(other), pixelDragThreshold_(other.pixelDragThreshold_) {}

EventSystem* EventSystem::current(Engine& engine) {
  return EventSystemRegistry::Of(engine).current();
}

void EventSystem::current(Engine& engine, EventSystem* system) {
  EventSystemRegistry::Of(engine).current(system);
}

bool EventSystem::isCurrent() const {
  return current(engine()) == this;
}

void EventSystem::OnEnable() {
  EventSystemRegistry::Of(engine()).Add(this);
}

void EventSystem::OnDisable() {
  // Find rather than Of, so switching off never binds a new registry into the container.
  if (EventSystemRegistry* reg = EventSystemRegistry::Find(engine())) reg->Remove(this);
  // Later moves and ups of these pointers find no press and are ignored.
  presses_.clear();
  selected_ = ObjectRef();
}

void EventSystem::Update() {
  if (!isCurrent()) return;
  Process();
}

GameObject* EventSystem::RaycastAt(glm::vec2 screenPoint) {
  return RaycastUi(engine(), screenPoint);
}

// The result points into presses_, so storing or erasing a press can leave it dangling. Copy the
// data out before calling handlers or changing the table.
EventSystem::Press* EventSystem::FindPress(PointerId id) {
  for (Press& p : presses_)
    if (p.id == id) return &p;
  return nullptr;
}

const PointerEventData* EventSystem::FindPointer(PointerId id) const {
  for (const Press& p : presses_)
    if (p.id == id) return &p.data;
  return nullptr;
}

void EventSystem::StorePress(const PointerEventData& data) {
  // A handler may have disabled this event system; then it keeps nothing.
  if (!isActiveAndEnabled()) return;
  // Replacing by id keeps one entry per pointer.
  if (Press* p = FindPress(data.pointerId)) {
    p->data = data;
    return;
  }
  presses_.push_back(Press{data.pointerId, data});
}

void EventSystem::ErasePress(PointerId id) {
  std::erase_if(presses_, [&](const Press& p) { return p.id == id; });
}

void EventSystem::Process() {
  const std::vector<PointerEvent>& events = engine().input().FrameEvents();
  for (const PointerEvent& e : events) {
    if (!isActiveAndEnabled()) return;  // a handler switched this event system off
    switch (e.type) {
      case PointerEvent::Type::Down:
        ProcessDown(e);
        break;
      case PointerEvent::Type::Move:
        ProcessMove(e);
        break;
      case PointerEvent::Type::Up:
        ProcessUp(e);
        break;
    }
  }
}

void EventSystem::ProcessDown(const PointerEvent& e) {
  if (Press* stale = FindPress(e.id)) {
    // Its up happened while this event system was not processing: finish that press first, without a click,
    // so nothing stays held.
    PointerEventData old = stale->data;
    ErasePress(e.id);
    // Handlers can tell a forced up by this flag; the position stays the last one recorded.
    old.cancelled = true;
    Release(old, nullptr, false);
  }

  PointerEventData data(this);
  data.pointerId = e.id;
  data.button = e.button;
  data.position = e.position;
  data.pressPosition = e.position;
  data.eligibleForClick = true;

  GameObject* over = RaycastAt(e.position);
  data.pointerCurrentRaycast = over;
  // Enter events go out before the down. A pointer that is not held has its moves ignored, so its
  // hover starts here.
  HandleEnterExit(data, over);

  GameObject* handler = ExecuteEvents::GetEventHandler<IPointerDownHandler>(over);
  // Without a down handler the nearest click handler becomes the press. It gets no OnPointerDown,
  // but still receives the up and can be clicked.
  data.pointerPress = handler ? handler : ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  data.rawPointerPress = over;
  // Looked up separately from the press, so the drag target may be an ancestor of the pressed
  // object or have no press beside it.
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  if (handler)
    ExecuteEvents::Execute<IPointerDownHandler>(handler,
                                                [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  // Stored after the handler has run, so what it changed in the event data holds for the rest of
  // the press.
  StorePress(data);
}

void EventSystem::ProcessMove(const PointerEvent& e) {
  Press* press = FindPress(e.id);
  if (!press) return;
  PointerEventData data = press->data;
  data.delta = e.position - data.position;
  data.position = e.position;
  GameObject* over = RaycastAt(e.position);
  data.pointerCurrentRaycast = over;
  HandleEnterExit(data, over);

  if (GameObject* drag = data.pointerDrag.get()) {
    // The distance is measured from where the press began, not from the last move. With the
    // default threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and
    // starts the drag. OnBeginDrag still sees dragging as false, and the first OnDrag follows in
    // the same move.
    if (!data.dragging &&
        (!data.useDragThreshold || glm::distance(data.position, data.pressPosition) >= pixelDragThreshold_)) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      data.dragging = true;
      GameObject* pressed = data.pointerPress.get();
      if (pressed && pressed != drag) {
        // The drag takes the pointer over from the press below it.
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = ObjectRef();
        data.rawPointerPress = ObjectRef();
      }
    }
    if (data.dragging) ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
  }
  StorePress(data);
}

void EventSystem::ProcessUp(const PointerEvent& e) {
  Press* press = FindPress(e.id);
  if (!press) return;  // pressed while this event system was not processing
  PointerEventData data = press->data;
  // Erased before any handler runs, so the pointer no longer counts as pressed during its own up
  // and click.
  ErasePress(e.id);
  data.delta = e.position - data.position;
  data.position = e.position;
  data.cancelled = e.cancelled;
  GameObject* over = RaycastAt(e.position);
  data.pointerCurrentRaycast = over;
  Release(data, over, !e.cancelled);
}

// Sends up, click, end of drag and exits in that order. The press fields are emptied before
// OnEndDrag, while dragging and pointerDrag are still set for it.
void EventSystem::Release(PointerEventData& data, GameObject* over, bool allowClick) {
  GameObject* pressed = data.pointerPress.get();
  if (pressed)
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  // The object under the pointer is resolved to its nearest click handler before comparing, so
  // pressing a button's label and releasing on its icon still clicks the button. If the press went
  // to an object with only a down handler, the two differ and no click is sent.
  if (allowClick && pressed && data.eligibleForClick &&
      ExecuteEvents::GetEventHandler<IPointerClickHandler>(over) == pressed)
    ExecuteEvents::Execute<IPointerClickHandler>(pressed,
                                                 [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  data.eligibleForClick = false;
  data.pointerPress = ObjectRef();
  data.rawPointerPress = ObjectRef();
  if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  data.dragging = false;
  data.pointerDrag = ObjectRef();
  HandleEnterExit(data, nullptr);  // a lifted pointer is over nothing
}

// Walks up from the old object to the first one that also contains the new one, then sends exits
// below it from the old side and enters below it on the new side, both from the innermost object
// outwards. Moving from C in A/B/C to D in A/D sends exits to C and B and an enter to D. With
// either side null there is no common object, so the walk goes up to the root.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* over) {
  GameObject* old = data.pointerEnter.get();
  if (old == over) return;
  // The nearest object both are under keeps the pointer: it hears neither exit nor enter.
  GameObject* common = nullptr;
  if (old && over)
    for (GameObject* o = old; o; o = o->parent())
      if (o == over || over->IsDescendantOf(*o)) {
        common = o;
        break;
      }
  for (GameObject* o = old; o && o != common; o = o->parent())
    ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  // Changed between the two loops: exit handlers still read the old object here, enter handlers
  // the new one.
  data.pointerEnter = over;
  for (GameObject* o = over; o && o != common; o = o->parent())
    ExecuteEvents::Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData) {
  if (alreadySelecting_) {
    Log::Get().Error(
        "EventSystem: SetSelectedGameObject called during a selection change; select after "
        "OnSelect/OnDeselect returns");
    return;
  }
  GameObject* old = selected_.get();
  if (old == selected) return;
  // Held across both calls, so neither OnDeselect nor OnSelect can start a nested change.
  alreadySelecting_ = true;
  BaseEventData fallback(this);
  BaseEventData& data = eventData ? *eventData : fallback;
  ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  // OnDeselect runs while the old object is still the selected one, OnSelect once the new one is.
  // A null on either side is fine, since Execute ignores a null target.
  selected_ = selected;
  ExecuteEvents::Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(data); });
  alreadySelecting_ = false;
}

}  // namespace engine
