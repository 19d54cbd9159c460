// The first lesson, without words beyond one: on level 1 of a fresh install, a ghost thumb on each half
// of the screen pulses over the word HOLD once the run is on, until both knives have been held down at
// the same time. A held knife's ghost dims; the first time both are down the marker is stored and the
// ghosts fade away for good.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/canvas_group.h"

#include <array>
#include <string_view>

class Player;

class HoldHint : public engine::ComponentOf<HoldHint> {
 public:
  static constexpr std::string_view kDoneKey = "HoldHintDone";  // stored once both knives were held

  // Scene settings: index 0 the right (main) half, 1 the left one.
  std::array<engine::GameObject*, 2> ghosts{};  // each with a CanvasGroup for its alpha
  std::array<const Player*, 2> knives{};
  const engine::GameObject* menu = nullptr;  // the run is on once the menu has gone
  float pulseHz = 1.3f;                      // the thumb presses down and up this often
  float heldAlpha = 0.3f;                    // a ghost over a knife already held
  float fadeSeconds = 0.3f;

  bool Showing() const { return showing_; }

  void Start() override;
  void Update() override;

 private:
  void Show(bool on);

  bool wanted_ = false;  // level 1 and the marker not yet stored
  bool showing_ = false;
  float fade_ = 0.0f;  // 0 hidden .. 1 shown
};
