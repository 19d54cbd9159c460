// Defaults of the tuning table.
#include "game/core/config.h"

namespace BrenvoLibs {

// Writes the tuning fields one by one, repeating the initialisers in config.h, so a default
// changed in one place must be changed in the other. The identifiers and the device list arrive by
// value and are moved in; an argument left out empties its field.
void Config::ResetDefaults(std::string appId, std::string iosAppId, std::vector<std::string> testDevices) {
  AndroidAppID = std::move(appId);
  IOSAppID = std::move(iosAppId);
  Vibration = true;
  LevelGoal = 50;
  MaxGoal = 500;
  MinSpeed = 2.0f;
  MaxSpeed = 8.0f;
  SpeedComboRate = 1.2f;
  ComboDecreaseStep = 0.5f;
  ComboIncreaseStep = 0.3f;
  ComboWaitTime = 0.5f;
  KnifeMinSpeed = 0.6f;
  KnifeMaxSpeed = 1.5f;
  KnifeSpeedCameraSpeedRate = 0.2f;
  ObstaclePercent = 0.2f;
  ObstaclePercentMin = 0.1f;
  ObstaclePercentMinForMaxLevel = 10;
  MinComboStartSpeedParticle = 3;
  CoinBonusEachLevel = 30;
  CoinPerUnlock = 500;
  CoinPerReward = 500;
  ContinousFruitPercent = 1.0f;
  ContinousFruitMin = 5;
  ContinousFruitMax = 10;
  ContinousFruitStartGoalPercent = 0.3f;
  ContinousFruitEndGoalPercent = 0.4f;
  TestDeviceIds = std::move(testDevices);
}

}  // namespace BrenvoLibs
