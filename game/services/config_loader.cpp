// The remote configuration loader: the fetch, the outcome report and the one pass over Config.
#include "game/services/config_loader.h"

#include "engine/core/log.h"
#include "game/services/config.h"
#include "sdk/remote_config/remote_config.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace BrenvoLibs {

namespace {

using sdk::remote_config::FetchFailureReason;
using sdk::remote_config::FetchStatus;

engine::Log& Log() {
  return engine::Log::Get();
}

std::vector<std::string> Split(const std::string& text, char splitter) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type at = text.find(splitter, start);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// One piece of a list; a piece that is not a number reads 0 with one warning line.
template <class T>
T ParsePiece(std::string_view key, const std::string& piece) {
  T value{};
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) {
    Log().Warning("remote config: an item of '" + std::string(key) + "' (\"" + piece +
                  "\") is not a number; it reads 0");
    return T{};
  }
  return value;
}

}  // namespace

ConfigLoader::ConfigLoader(sdk::remote_config::RemoteConfig& service) : service_(service) {}

void ConfigLoader::LoadRemoteConfig(std::function<void()> completionHandler) {
  completionHandler_ = std::move(completionHandler);
  state = LoadState::Loading;
  service_.Fetch(0.0).ContinueOnMainThread([this, alive = life_.Watch()](const sdk::Task<void>& task) {
    if (alive.expired()) return;
    FetchRemoteConfigCompleted(task);
    Fetch();
    if (completionHandler_) completionHandler_();
    if (state != LoadState::Loaded) Log().Error("Fetch remote config failed. Do all fields exist online?");
  });
}

void ConfigLoader::Load() {
  Fetch();
  state = LoadState::Loaded;
}

void ConfigLoader::LoadOfflineConfig(std::function<void()> completionHandler) {
  if (completionHandler) completionHandler();
  state = LoadState::Loaded;
}

void ConfigLoader::FetchRemoteConfigCompleted(const sdk::Task<void>& fetchTask) {
  if (fetchTask.IsCanceled()) {
    state = OnlineGame ? LoadState::Loaded : LoadState::Idle;
    Log().Warning("Fetch canceled.");
  } else if (fetchTask.IsFaulted()) {
    state = OnlineGame ? LoadState::Loaded : LoadState::Idle;
    Log().Warning("Fetch encountered an error.");
  } else if (fetchTask.IsCompleted()) {
    Log().Info("Fetch completed successfully!");
  }

  const sdk::remote_config::FetchInfo info = service_.Info();
  switch (info.status) {
    case FetchStatus::Success:
      service_.Activate();
      Log().Info("Remote data loaded and ready (last fetch time " +
                 sdk::remote_config::FormatUtc(info.lastFetchMillis) + ").");
      break;
    case FetchStatus::Pending:
      Log().Info("Latest Fetch call still pending.");
      return;
    case FetchStatus::Failure:
      switch (info.failureReason) {
        case FetchFailureReason::Throttled:
          Log().Warning("Fetch throttled until " + sdk::remote_config::FormatUtc(info.throttledUntilMillis));
          break;
        case FetchFailureReason::Error:
          Log().Warning("Fetch failed for unknown reason");
          break;
        case FetchFailureReason::Invalid:
          break;
      }
      break;
  }
}

void ConfigLoader::Fetch() {
  Config::TestDeviceIds = GetStringArray(TestDeviceIds, ',');
  Config::LevelGoal = GetInt(LevelGoal);
  Config::MaxGoal = GetInt(MaxGoal);
  Config::MinSpeed = GetFloat(MinSpeed, Config::MinSpeed);
  Config::MaxSpeed = GetFloat(MaxSpeed, Config::MaxSpeed);
  Config::ComboDecreaseStep = GetFloat(ComboDecreaseStep, Config::ComboDecreaseStep);
  Config::ComboIncreaseStep = GetFloat(ComboIncreaseStep, Config::ComboIncreaseStep);
  Config::ComboWaitTime = GetFloat(ComboWaitTime, Config::ComboWaitTime);
  Config::KnifeMinSpeed = GetFloat(KnifeMinSpeed, Config::KnifeMinSpeed);
  Config::KnifeMaxSpeed = GetFloat(KnifeMaxSpeed, Config::KnifeMaxSpeed);
  Config::KnifeSpeedCameraSpeedRate = GetFloat(KnifeSpeedCameraSpeedRate, Config::KnifeSpeedCameraSpeedRate);
  Config::ObstaclePercent = GetFloat(ObstaclePercent, Config::ObstaclePercent);
  Config::ObstaclePercentMin = GetFloat(ObstaclePercentMin, Config::ObstaclePercentMin);
  Config::ObstaclePercentMinForMaxLevel = GetInt(ObstaclePercentMinForMaxLevel);
  Config::MinComboStartSpeedParticle = GetInt(MinComboStartSpeedParticle);
  Config::CoinBonusEachLevel = GetInt(CoinBonusEachLevel);
  Config::CoinPerUnlock = GetInt(CoinPerUnlock);
  Config::CoinPerReward = GetInt(CoinPerReward);
  Config::ContinousFruitPercent = GetFloat(ContinousFruitPercent, Config::ContinousFruitPercent);
  Config::ContinousFruitMin = GetInt(ContinousFruitMin);
  Config::ContinousFruitMax = GetInt(ContinousFruitMax);
  Config::ContinousFruitStartGoalPercent =
      GetFloat(ContinousFruitStartGoalPercent, Config::ContinousFruitStartGoalPercent);
  Config::ContinousFruitEndGoalPercent =
      GetFloat(ContinousFruitEndGoalPercent, Config::ContinousFruitEndGoalPercent);
  state = LoadState::Loaded;
  Log().Info("gg: Fetched ===========================================================");
}

void ConfigLoader::SetDefaultConfig() {}

int32_t ConfigLoader::GetInt(std::string_view key) const {
  // Modular conversion: only the low 32 bits survive (2^32 + 1 reads 1).
  return static_cast<int32_t>(static_cast<uint32_t>(service_.GetValue(key).AsInt64()));
}

bool ConfigLoader::GetBool(std::string_view key) const {
  return GetInt(key) > 0;
}

float ConfigLoader::GetFloat(std::string_view key, float current) const {
  const double value = service_.GetValue(key).AsDouble();
  // Narrowing a double beyond the float range is undefined; such a value cannot be meant as tuning.
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    Log().Warning("remote config: value of '" + std::string(key) + "' (" + std::to_string(value) +
                  ") is beyond the float range; keeping " + std::to_string(current));
    return current;
  }
  return static_cast<float>(value);
}

std::vector<float> ConfigLoader::GetFloatArray(std::string_view key) const {
  std::vector<float> out;
  for (const std::string& piece : Split(GetString(key), ',')) out.push_back(ParsePiece<float>(key, piece));
  return out;
}

std::vector<int32_t> ConfigLoader::GetIntArray(std::string_view key) const {
  std::vector<int32_t> out;
  for (const std::string& piece : Split(GetString(key), ',')) out.push_back(ParsePiece<int32_t>(key, piece));
  return out;
}

std::vector<std::string> ConfigLoader::GetStringArray(std::string_view key, char splitter) const {
  return Split(GetString(key), splitter);
}

std::string ConfigLoader::GetString(std::string_view key) const {
  return service_.GetValue(key).AsText();
}

std::map<std::string, sdk::remote_config::Scalar, std::less<>> RemoteDefaultsFromConfig() {
  std::string devices;
  for (size_t i = 0; i < Config::TestDeviceIds.size(); ++i)
    devices += (i ? "," : "") + Config::TestDeviceIds[i];
  auto i = [](int32_t v) { return sdk::remote_config::Scalar(static_cast<int64_t>(v)); };
  auto f = [](float v) { return sdk::remote_config::Scalar(static_cast<double>(v)); };
  return {
      {"TestDeviceIds", sdk::remote_config::Scalar(devices)},
      {"LevelGoal", i(Config::LevelGoal)},
      {"MaxGoal", i(Config::MaxGoal)},
      {"MinSpeed", f(Config::MinSpeed)},
      {"MaxSpeed", f(Config::MaxSpeed)},
      {"ComboDecreaseStep", f(Config::ComboDecreaseStep)},
      {"ComboIncreaseStep", f(Config::ComboIncreaseStep)},
      {"ComboWaitTime", f(Config::ComboWaitTime)},
      {"KnifeMinSpeed", f(Config::KnifeMinSpeed)},
      {"KnifeMaxSpeed", f(Config::KnifeMaxSpeed)},
      {"KnifeSpeedCameraSpeedRate", f(Config::KnifeSpeedCameraSpeedRate)},
      {"ObstaclePercent", f(Config::ObstaclePercent)},
      {"ObstaclePercentMin", f(Config::ObstaclePercentMin)},
      {"ObstaclePercentMinForMaxLevel", i(Config::ObstaclePercentMinForMaxLevel)},
      {"MinComboStartSpeedParticle", i(Config::MinComboStartSpeedParticle)},
      {"CoinBonusEachLevel", i(Config::CoinBonusEachLevel)},
      {"CoinPerUnlock", i(Config::CoinPerUnlock)},
      {"CoinPerReward", i(Config::CoinPerReward)},
      {"ContinousFruitPercent", f(Config::ContinousFruitPercent)},
      {"ContinousFruitMin", i(Config::ContinousFruitMin)},
      {"ContinousFruitMax", i(Config::ContinousFruitMax)},
      {"ContinousFruitStartGoalPercent", f(Config::ContinousFruitStartGoalPercent)},
      {"ContinousFruitEndGoalPercent", f(Config::ContinousFruitEndGoalPercent)},
  };
}

}  // namespace BrenvoLibs
