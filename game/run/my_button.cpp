// Knife buttons and their dispatchers.
#include "game/run/my_button.h"

#include "engine/engine.h"
#include "game/run/player.h"

// Turns presses on one half of the screen into KnifeDown and KnifeUp, and remembers which fingers
// are down so a hold survives the half being hidden. OnEnable only raises a flag; the next Update
// drops the fingers the input no longer reports as held, then lowers the knife if one remains.
// MyEventSystem makes itself the current dispatcher only for the length of its own update.
void MyButton::Awake() {
  engine::Button::Awake();
  if (auto* provider = gameObject().GetComponent<MyEventSystemProvider>()) {
    eventSystem = provider->eventSystem;
    player = provider->player;
  }
}

void MyButton::SelectInOwnSystem(engine::PointerEventData& eventData) {
  if (IsInteractable() && navigation() != NavigationMode::None && eventSystem)
    eventSystem->SetSelectedGameObject(&gameObject(), &eventData);
}

void MyButton::OnPointerDown(engine::PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  SelectInOwnSystem(eventData);
  // With the list full the press still lowers the knife; the finger is just not remembered for the
  // resync.
  if (downCount_ < kFingers) down_[downCount_++] = eventData.pointerId;
  if (player) player->KnifeDown();
}

void MyButton::OnPointerUp(engine::PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  SelectInOwnSystem(eventData);
  for (size_t i = 0; i < downCount_; ++i)
    if (down_[i] == eventData.pointerId) {
      // Order does not matter, so the last id fills the gap.
      down_[i] = down_[--downCount_];
      break;
    }
  if (player) player->KnifeUp();
}

void MyButton::Update() {
  if (!resync_) return;
  resync_ = false;
  const engine::Input& in = engine().input();
  bool held = false;
  // The index stays put after a removal, because the slot now holds an id not yet checked.
  for (size_t i = 0; i < downCount_;) {
    if (in.IsHeld(down_[i])) {
      held = true;
      ++i;
    } else {
      down_[i] = down_[--downCount_];  // lifted while the half was hidden
    }
  }
  if (held && player && !player->IsSlicing()) player->KnifeDown();
}

void MyButton::Select() {
  if (!eventSystem || eventSystem->alreadySelecting()) return;
  eventSystem->SetSelectedGameObject(&gameObject());
}

void MyEventSystem::Update() {
  engine::Engine& eng = engine();
  engine::EventSystem* previous = engine::EventSystem::current(eng);
  engine::EventSystem::current(eng, this);
  engine::EventSystem::Update();
  engine::EventSystem::current(eng, previous);
}
