// The game's tunable numbers: process-wide, read at the moment they are needed. Remote tuning overwrites
// the remotely tuned fields once per launch; the settings panel writes Vibration. Nothing here is saved.
#pragma once

#include <string>
#include <vector>

namespace BrenvoLibs {

class Config {
 public:
  Config() = default;  // no instance is ever made; the fields are static

  // Package identifiers and test devices are build settings (assets/settings.json), applied at start-up.
  static inline std::string AndroidAppID;
  static inline std::string IOSAppID;
  static inline bool Vibration = true;
  static inline int LevelGoal = 50;
  static inline int MaxGoal = 500;
  static inline float MinSpeed = 2.0f;
  static inline float MaxSpeed = 8.0f;
  static inline float SpeedComboRate = 1.2f;
  static inline float ComboDecreaseStep = 0.5f;
  static inline float ComboIncreaseStep = 0.3f;
  static inline float ComboWaitTime = 0.5f;
  static inline float KnifeMinSpeed = 0.6f;
  static inline float KnifeMaxSpeed = 1.5f;
  static inline float KnifeSpeedCameraSpeedRate = 0.2f;
  static inline float ObstaclePercent = 0.2f;
  static inline float ObstaclePercentMin = 0.1f;
  static inline int ObstaclePercentMinForMaxLevel = 10;
  static inline int MinComboStartSpeedParticle = 3;
  static inline int CoinBonusEachLevel = 30;
  static inline int CoinPerUnlock = 500;
  static inline int CoinPerReward = 500;
  static inline float ContinousFruitPercent = 1.0f;
  static inline int ContinousFruitMin = 5;
  static inline int ContinousFruitMax = 10;
  static inline float ContinousFruitStartGoalPercent = 0.3f;
  static inline float ContinousFruitEndGoalPercent = 0.4f;
  static inline std::vector<std::string> TestDeviceIds;

  // Puts every field back to its compiled-in default (tests, and a fresh start of the program); the
  // settings-backed fields take the given values.
  static void ResetDefaults(std::string appId = {}, std::string iosAppId = {},
                            std::vector<std::string> testDevices = {});
};

}  // namespace BrenvoLibs
