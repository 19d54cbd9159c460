// Selectable: interactable state, selection and the pressed visual.
#include "engine/ui/selectable.h"

#include "engine/events/event_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

// Event callbacks set three flags (pressed, hovered, selected), and currentSelectionState reduces
// them to one visual state when asked. A copy takes the settings but starts with the flags
// cleared. Selecting goes through the event system, and hasSelection_ changes only in OnSelect,
// OnDeselect and OnDisable.
Selectable::Selectable(const Selectable& other)
    : Component(other), interactable_(other.interactable_), navigation_(other.navigation_) {}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
  // Tested first, so a control that is disabled while held or selected shows Disabled at once,
  // with its flags kept for when interaction returns.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

EventSystem* Selectable::SenderOrCurrent(const BaseEventData* eventData) const {
  if (eventData && eventData->eventSystem()) return eventData->eventSystem();
  return EventSystem::current(engine());
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current(engine());
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  // Passing the event system that sent the press keeps the selection there, even when another one
  // is current.
  if (IsInteractable() && navigation_ != NavigationMode::None)
    if (EventSystem* es = SenderOrCurrent(&eventData)) es->SetSelectedGameObject(&gameObject(), &eventData);
  // Recorded even when the control is not interactable; the state still reads Disabled until
  // interaction is allowed.
  isPointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  isPointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  isPointerInside_ = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
  isPointerInside_ = false;
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
}

void Selectable::OnDisable() {
  // A hidden control comes back unpressed; the event systems drop their own state separately.
  isPointerDown_ = false;
  isPointerInside_ = false;
  hasSelection_ = false;
}

}  // namespace engine
