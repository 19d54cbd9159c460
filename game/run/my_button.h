// Press-and-hold input for the knives. Each half of the screen is one MyButton: a finger down on it lowers
// its knife, that finger's up raises it, whatever the other finger does. MyEventSystem lets several
// dispatchers process the same frame, so each button can select itself in its own dispatcher without
// taking the selection from the other.
#pragma once

#include "engine/events/event_system.h"
#include "engine/ui/button.h"

#include <array>

class Player;

// Tells the button on the same object which dispatcher and which knife it belongs to.
class MyEventSystemProvider : public engine::ComponentOf<MyEventSystemProvider> {
 public:
  engine::EventSystem* eventSystem = nullptr;
  Player* player = nullptr;
};

class MyButton : public engine::ComponentOf<MyButton, engine::Button> {
 public:
  engine::EventSystem* eventSystem = nullptr;  // copied from the provider when the button is created
  Player* player = nullptr;

  void Awake() override;
  // Shown again (a revive): a finger still down on this half holds the knife as soon as play resumes.
  void OnEnable() override { resync_ = true; }
  void Update() override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void Select() override;

 private:
  void SelectInOwnSystem(engine::PointerEventData& eventData);

  // Fingers that went down on this half and have not been seen going up (an up while the half was
  // hidden is not seen: the input then tells whether the finger is still down).
  static constexpr size_t kFingers = 4;
  std::array<engine::PointerId, kFingers> down_{};
  size_t downCount_ = 0;
  bool resync_ = false;
};

class MyEventSystem : public engine::ComponentOf<MyEventSystem, engine::EventSystem> {
 public:
  void Update() override;
};
