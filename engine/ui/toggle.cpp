// Toggle: value, notification and its check-mark graphic.
#include "engine/ui/toggle.h"

#include "engine/scene/game_object.h"

namespace engine {

// Keeps a boolean and the enabled flag of its graphic in step: both value setters go through
// SetIsOnWithoutNotify, and isOn adds the notification.
Toggle::Toggle(const Toggle& other)
    : ComponentOf<Toggle, Selectable>(other), isOn_(other.isOn_), graphic_(other.graphic_) {}

void Toggle::isOn(bool on) {
  // Stops a listener that writes the same value back from starting another round of notifications.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged_.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::graphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic_.get()) g->enabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (!eventData.IsPrimary() || !isActiveAndEnabled() || !IsInteractable()) return;
  isOn(!isOn_);
}

void Toggle::OnEnable() {
  ShowGraphic();
}

void Toggle::OnCloned(const CloneMap& map) {
  graphic_ = map.MapComponent(graphic_.get());
}

}  // namespace engine
