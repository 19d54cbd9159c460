// Button: click to press listeners.
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke();
}

}  // namespace engine
