// The first metal block of an install gets a warning: while it comes up the lane, a pulsing "LIFT!" tag
// with an up arrow stands over its lane's half of the screen, until the block has passed the knives (or
// broken one). Then a marker is stored, and the warning never shows again.
#pragma once

#include "engine/scene/component.h"

#include <array>
#include <string_view>

class Pool;

class MetalWarning : public engine::ComponentOf<MetalWarning> {
 public:
  static constexpr std::string_view kDoneKey = "MetalWarningDone";

  // Scene settings: index 0 the main (right) lane, 1 the second (left) one.
  std::array<const Pool*, 2> pools{};
  std::array<engine::GameObject*, 2> tags{};   // the lane's "LIFT!" tag, inactive until needed
  const engine::GameObject* runner = nullptr;  // the rig the knives ride on
  const engine::GameObject* menu = nullptr;    // no warning while the menu is up
  float warnDistance = 14.0f;                  // units ahead of the knives at which the warning starts
  float pulseHz = 3.0f;

  bool Showing() const { return lane_ >= 0; }

  void Start() override;
  void Update() override;

 private:
  void Hide();

  bool wanted_ = false;
  int lane_ = -1;                              // the lane being warned, -1 none
  const engine::GameObject* block_ = nullptr;  // the block warned of (pooled: lives as long as the scene)
};
