// The level goal.
#include "game/level/level_aim.h"

#include "engine/core/assert.h"
#include "game/core/config.h"
#include "game/core/game_data.h"
#include "game/core/saturating.h"
#include "game/level/aim_holder.h"
#include "game/level/generator_data.h"

using BrenvoLibs::Config;

namespace {
constexpr int32_t kGoalBase = 20;  // the goal's base, also its lower bound
}

int32_t LevelAim::GoalForLevel(int32_t level) {
  const int32_t value = SatAdd(SatMul(Config::LevelGoal, level), kGoalBase);
  // The lower bound is tested first, so a MaxGoal below 20 caps every goal.
  if (value < kGoalBase) return kGoalBase;
  if (value > Config::MaxGoal) return Config::MaxGoal;
  return value;
}

void LevelAim::Start() {
  ENGINE_ASSERT(aimHolder, "LevelAim: aimHolder is not set; the scene must give the level goal its gauge");
  goal = GoalForLevel(GameData::Level());
  aimHolder->SetAimData(goal);
}

void LevelAim::AddPoints() {
  AimHolder& holder = *aimHolder;
  if (holder.Points() >= holder.FillGoal()) return;  // points stop at the goal; complete stays
  holder.Points(SatAdd(holder.Points(), 1));
  GeneratorData::Complete(holder.Points() >= goal);
}

bool LevelAim::GoalPercentContinous() const {
  if (goal <= 0) return false;
  const float f = static_cast<float>(aimHolder->Points()) / static_cast<float>(goal);
  return Config::ContinousFruitStartGoalPercent <= f && f <= Config::ContinousFruitEndGoalPercent;
}
