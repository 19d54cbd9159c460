// Run speed from the combo.
#include "game/level/speed_helper.h"

#include "game/core/config.h"

#include <algorithm>

using BrenvoLibs::Config;

namespace {
constexpr float kFallbackMinSpeed = 2.0f;  // the built-in MinSpeed
}  // namespace

float SpeedHelper::MinRunSpeed() {
  return Config::MinSpeed > 0 ? Config::MinSpeed : kFallbackMinSpeed;
}

float SpeedHelper::MaxRunSpeed() {
  return Config::MaxSpeed > 0 ? Config::MaxSpeed : MinRunSpeed();
}

void SpeedHelper::OnStartGame() {
  speed = MinRunSpeed();
}

void SpeedHelper::OnContinue(float _speed) {
  speed = _speed == 0 ? MinRunSpeed() : _speed;
}

void SpeedHelper::UpdateSpeed(int combo, float comboCounter) {
  if (combo == 5) {
    speed = MaxRunSpeed();
    return;
  }
  // max/min rather than std::clamp: a remote MinSpeed above MaxSpeed must not be undefined behaviour.
  float v = Config::SpeedComboRate + static_cast<float>(combo) + comboCounter;
  speed = std::min(std::max(v, MinRunSpeed()), MaxRunSpeed());
}
