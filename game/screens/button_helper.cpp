// Click sound for a button.
#include "game/screens/button_helper.h"

#include "engine/di/container.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "game/audio/sound_manager.h"

// Plays the click sound through a listener whose id ties enable to disable: a non-zero id blocks a
// second add, and zeroing it on disable lets the next enable add one again.
void ButtonHelper::Inject(engine::Container& c) {
  soundManager = c.Resolve<SoundManager>();
}

void ButtonHelper::OnEnable() {
  if (!_button) _button = gameObject().GetComponent<engine::Button>();
  if (_button && listener == 0) listener = _button->AddListener([this] { PlaySound(); });
}

void ButtonHelper::OnDisable() {
  if (_button && listener != 0) _button->RemoveListener(listener);
  listener = 0;
}

void ButtonHelper::PlaySound() {
  if (soundManager) soundManager->PlayButton();
}
