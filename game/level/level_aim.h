// The level goal: the points a level needs (growing with the level up to a cap), one point per cut
// piece, and whether the fill lies in the window where a continuous run of fruit may start.
// Registered with the scene's container; the knives and the level generator receive it.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <cstdint>

class AimHolder;

class LevelAim : public engine::ComponentOf<LevelAim> {
 public:
  engine::Ref<AimHolder> aimHolder;  // set by the scene builder

  // First frame: goal := LevelGoal x Level + 20, raised to 20 first, then capped at MaxGoal; the gauge
  // is set to that goal and shows empty.
  void Start() override;
  // One point, up to the goal; the point that reaches the goal tells the generator (complete).
  void AddPoints();
  // ContinousFruitStartGoalPercent <= points / goal <= ContinousFruitEndGoalPercent; false for goal <= 0.
  bool GoalPercentContinous() const;

  int32_t Goal() const { return goal; }
  // The goal for `level` with the present tuning (what Start computes).
  static int32_t GoalForLevel(int32_t level);

 private:
  int32_t goal = 0;
};
