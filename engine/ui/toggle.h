// An on/off switch: a click flips it and its change listeners hear the new value; a graphic (the check
// mark) is enabled exactly while it is on. Listeners are runtime state and are not copied with the toggle.
#pragma once

#include "engine/events/listeners.h"
#include "engine/scene/object_ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler {
 public:
  Toggle() = default;
  Toggle(const Toggle& other);

  bool isOn() const { return isOn_; }
  void isOn(bool on);                  // notifies onValueChanged when the value changes
  void SetIsOnWithoutNotify(bool on);  // the same without notifying
  Listeners<bool>& onValueChanged() { return onValueChanged_; }

  Graphic* graphic() const { return graphic_.get(); }
  void graphic(Graphic* g);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnable() override;
  void OnCloned(const CloneMap& map) override;

 private:
  void ShowGraphic();

  bool isOn_ = false;
  Ref<Graphic> graphic_;
  Listeners<bool> onValueChanged_;
};

}  // namespace engine
