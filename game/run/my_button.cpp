// Knife buttons and their dispatchers.
#include "game/run/my_button.h"

#include "game/run/player.h"

#include "engine/engine.h"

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
  if (player) player->KnifeDown();
}

void MyButton::OnPointerUp(engine::PointerEventData& eventData) {
  if (!eventData.IsPrimary()) return;
  SelectInOwnSystem(eventData);
  if (player) player->KnifeUp();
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
