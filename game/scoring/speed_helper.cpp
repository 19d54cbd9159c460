// Run speed from the combo.
#include "game/scoring/speed_helper.h"

#include <algorithm>

#include "game/services/config.h"

using BrenvoLibs::Config;

void SpeedHelper::OnStartGame() { speed = Config::MinSpeed; }

void SpeedHelper::OnContinue(float _speed) { speed = _speed == 0 ? Config::MinSpeed : _speed; }

void SpeedHelper::UpdateSpeed(int combo, float comboCounter) {
  if (combo == 5) {
    speed = Config::MaxSpeed;
    return;
  }
  // max/min rather than std::clamp: a remote MinSpeed above MaxSpeed must not be undefined behaviour.
  float v = Config::SpeedComboRate + static_cast<float>(combo) + comboCounter;
  speed = std::min(std::max(v, Config::MinSpeed), Config::MaxSpeed);
}
