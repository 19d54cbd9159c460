// The base of the controls a pointer or a selection acts on (Button, Toggle): the interactable flag, the
// navigation mode, and the visual state the renderer shows.
//
// The pointer operations and Select are virtual, and the base's pressed-state handling lives only in them:
// a derived control that overrides them without calling the base shows no pressed state.
#pragma once

#include "engine/events/event_handlers.h"
#include "engine/scene/component.h"

namespace engine {

class EventSystem;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
  enum class NavigationMode { None, Automatic };  // None: never selected by a press

  bool interactable() const { return interactable_; }
  void interactable(bool on) { interactable_ = on; }
  NavigationMode navigation() const { return navigation_; }
  void navigation(NavigationMode mode) { navigation_ = mode; }
  // The own flag and every canvas group above allow interaction.
  bool IsInteractable() const;
  // Disabled > Pressed > Selected > Highlighted > Normal.
  SelectionState currentSelectionState() const;

  // Selects this object in the current event system, unless that one is in the middle of a selection change.
  virtual void Select();

  // Primary button only: selects the object (when interactable and navigable) in the event system that sent
  // the press, and shows it pressed until the up.
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnDisable() override;

 protected:
  Selectable() = default;
  Selectable(const Selectable& other);  // settings only
  // The event system that sent `eventData`, else the current one.
  EventSystem* SenderOrCurrent(const BaseEventData* eventData) const;

  bool isPointerDown_ = false;
  bool isPointerInside_ = false;
  bool hasSelection_ = false;

 private:
  bool interactable_ = true;
  NavigationMode navigation_ = NavigationMode::Automatic;
};

}  // namespace engine
