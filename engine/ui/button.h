// A push button: its press listeners run when a pointer (primary button) that went down on it is released
// over it, while it is interactable. Listeners are runtime state and are not copied with the button.
#pragma once

#include "engine/events/listeners.h"
#include "engine/ui/selectable.h"

#include <functional>

namespace engine {

class Button : public ComponentOf<Button, Selectable>, public IPointerClickHandler {
 public:
  Listeners<>& onClick() { return onClick_; }  // the press listeners
  ListenerId AddListener(std::function<void()> listener) { return onClick_.Add(std::move(listener)); }
  bool RemoveListener(ListenerId id) { return onClick_.Remove(id); }

  void OnPointerClick(PointerEventData& eventData) override;
  // Runs the press listeners when the button is active, enabled and interactable (also for scripted taps).
  virtual void Press();

 private:
  Listeners<> onClick_;
};

}  // namespace engine
