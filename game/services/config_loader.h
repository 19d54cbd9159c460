// The remote configuration loader: one fetch per launch from the remote tuning service, after which
// the service's active values overwrite the 23 remotely tuned fields of Config in one pass on the
// main thread, whatever the fetch's outcome. A plain object shared through the project container.
#pragma once

#include "game/services/life_token.h"
#include "sdk/dispatch/task.h"
#include "sdk/remote_config/config_value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::remote_config {
class RemoteConfig;
}

namespace BrenvoLibs {

enum class LoadState { Loading = 0, Loaded = 1, Idle = 2 };

class ConfigLoader {
 public:
  // `service` outlives the loader.
  explicit ConfigLoader(sdk::remote_config::RemoteConfig& service);

  LoadState state = LoadState::Idle;
  bool OnlineGame = false;  // a canceled or faulted fetch counts as loaded; nothing in the game sets it

  bool IsIdle() const { return state == LoadState::Idle; }
  bool IsLoaded() const { return state == LoadState::Loaded; }

  // Starts one fetch (cache expiration 0). When it has ended, on the main thread: the outcome is
  // logged, the active values are applied, then `completionHandler` runs.
  void LoadRemoteConfig(std::function<void()> completionHandler = {});
  // Applies the active values now, without fetching.
  void Load();
  // Runs `completionHandler`, then counts as loaded; applies nothing.
  void LoadOfflineConfig(std::function<void()> completionHandler = {});

 private:
  static constexpr const char* TestDeviceIds = "TestDeviceIds";
  static constexpr const char* LevelGoal = "LevelGoal";
  static constexpr const char* MaxGoal = "MaxGoal";
  static constexpr const char* MinSpeed = "MinSpeed";
  static constexpr const char* MaxSpeed = "MaxSpeed";
  static constexpr const char* ComboDecreaseStep = "ComboDecreaseStep";
  static constexpr const char* ComboIncreaseStep = "ComboIncreaseStep";
  static constexpr const char* ComboWaitTime = "ComboWaitTime";
  static constexpr const char* KnifeMinSpeed = "KnifeMinSpeed";
  static constexpr const char* KnifeMaxSpeed = "KnifeMaxSpeed";
  static constexpr const char* KnifeSpeedCameraSpeedRate = "KnifeSpeedCameraSpeedRate";
  static constexpr const char* ObstaclePercent = "ObstaclePercent";
  static constexpr const char* ObstaclePercentMin = "ObstaclePercentMin";
  static constexpr const char* ObstaclePercentMinForMaxLevel = "ObstaclePercentMinForMaxLevel";
  static constexpr const char* MinComboStartSpeedParticle = "MinComboStartSpeedParticle";
  static constexpr const char* CoinBonusEachLevel = "CoinBonusEachLevel";
  static constexpr const char* CoinPerUnlock = "CoinPerUnlock";
  static constexpr const char* CoinPerReward = "CoinPerReward";
  static constexpr const char* ContinousFruitPercent = "ContinousFruitPercent";
  static constexpr const char* ContinousFruitMin = "ContinousFruitMin";
  static constexpr const char* ContinousFruitMax = "ContinousFruitMax";
  static constexpr const char* ContinousFruitStartGoalPercent = "ContinousFruitStartGoalPercent";
  static constexpr const char* ContinousFruitEndGoalPercent = "ContinousFruitEndGoalPercent";

  void Fetch();
  void FetchRemoteConfigCompleted(const sdk::Task<void>& fetchTask);
  void SetDefaultConfig();

  // Typed reads of the active value of `key`.
  int32_t GetInt(std::string_view key) const;  // the 64-bit view cut to its low 32 bits
  bool GetBool(std::string_view key) const;    // those low 32 bits, signed, above 0
  // The double view narrowed to float; a value beyond the float range keeps `current` (one warning).
  float GetFloat(std::string_view key, float current) const;
  std::vector<float> GetFloatArray(std::string_view key) const;  // "," separated, decimal point
  std::vector<int32_t> GetIntArray(std::string_view key) const;  // "," separated
  // The text view split at every `splitter`; empty pieces stay, nothing is trimmed.
  std::vector<std::string> GetStringArray(std::string_view key, char splitter) const;
  std::string GetString(std::string_view key) const;

  sdk::remote_config::RemoteConfig& service_;
  std::function<void()> completionHandler_;
  LifeToken life_;

  friend struct ConfigLoaderProbe;  // tests reach the getters that no game code calls
};

// The in-app defaults to register with the remote tuning service: the present values of the 23
// remotely tuned Config fields under their keys (TestDeviceIds joined by ","), so that keys the
// service holds no value for answer the built-in tuning.
std::map<std::string, sdk::remote_config::Scalar, std::less<>> RemoteDefaultsFromConfig();

// The service's value check for the game: a served value outside the sane range of its field (as the
// loader would read it), or a Min above its Max, is removed with one warning line naming the key and
// the value, so the field keeps its default. The ranges are the table kTuningRanges in the .cpp.
void RefuseSenselessTuning(std::map<std::string, sdk::remote_config::Scalar, std::less<>>& values,
                           const std::map<std::string, sdk::remote_config::Scalar, std::less<>>& defaults);

}  // namespace BrenvoLibs
