// Makes the button on the same object play the click sound: a press listener added each time the helper
// is enabled and removed each time it is disabled, so a press clicks once however often it is shown.
#pragma once

#include "engine/events/listeners.h"
#include "engine/scene/component.h"

namespace engine {
class Button;
}
class SoundManager;

class ButtonHelper : public engine::ComponentOf<ButtonHelper> {
 public:
  ButtonHelper() = default;
  // A copy finds its own button and adds its own listener.
  ButtonHelper(const ButtonHelper& other)
      : ComponentOf<ButtonHelper>(other), soundManager(other.soundManager) {}

  void Inject(engine::Container& c) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaySound();

  SoundManager* soundManager = nullptr;  // injected
  engine::Button* _button = nullptr;     // the button on the same object, taken on the first enable
  engine::ListenerId listener = 0;       // 0: none added
};
