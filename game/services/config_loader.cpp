// The remote configuration loader: the fetch, the outcome report and the one pass over Config.
#include "game/services/config_loader.h"

#include "engine/core/log.h"
#include "game/core/config.h"
#include "sdk/remote_config/remote_config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

namespace BrenvoLibs {

namespace {

using sdk::remote_config::FetchFailureReason;
using sdk::remote_config::FetchStatus;

// Copies remote configuration values into the global tuning fields of Config. LoadRemoteConfig
// starts a fetch; its continuation reports the outcome, activates the values on success and then
// runs the pass over Config whatever the outcome was, before it calls the completion handler.
// RefuseSenselessTuning works on a map of served values, not on Config, and removes entries that
// are out of range or contradict each other. RemoteDefaultsFromConfig goes the other way and
// builds such a map from Config. The keys are spelled out separately for these steps and have to
// be kept in step.
engine::Log& Log() {
  return engine::Log::Get();
}

// Keeps empty pieces and trims nothing: "1,,2," gives "1", "", "2" and "", and an empty text gives
// one empty piece, so the result is never an empty list.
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
    // After a splitter at the very end, `start` equals the text's length; find then reports
    // nothing and substr gives the last, empty piece.
    start = at + 1;
  }
}

// One piece of a list; a piece that is not a number reads 0 with one warning line.
template <class T>
T ParsePiece(std::string_view key, const std::string& piece) {
  T value{};
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The end check refuses a piece that was read only in part, such as "12a". from_chars skips no
  // leading space, so the second item of "1, 2" reads 0; so does 3000000000 as a 32-bit integer,
  // because it is out of range.
  if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) {
    Log().Warning("remote config: an item of '" + std::string(key) + "' (\"" + piece +
                  "\") is not a number; it reads 0");
    // A fresh zero, since `value` may already hold the 12 of "12a".
    return T{};
  }
  return value;
}

// The range each tuned number must fall in for the game to stay playable: speeds above 0, goals and
// counts at least 1, chances within 0..1, coin amounts not negative; the upper ends are far above any
// sensible tuning and keep sums and products well inside 32 bits.
struct TuningRange {
  const char* key;
  bool integer;  // read as the loader's GetInt (low 32 bits), else as GetFloat (narrowed to float)
  double min;
  bool minOpen;  // min itself is refused
  double max;
};
// The keys are compared letter for letter, so they must be spelled exactly as in
// RemoteDefaultsFromConfig, "Continous" included; a key without a row here gets no range check.
constexpr TuningRange kTuningRanges[] = {
    {"LevelGoal", true, 1, false, 1000000},
    {"MaxGoal", true, 20, false, 100000000},  // a goal is never below 20
    {"MinSpeed", false, 0, true, 100},
    {"MaxSpeed", false, 0, true, 100},
    {"ComboDecreaseStep", false, 0, false, 100},
    {"ComboIncreaseStep", false, 0, false, 100},
    {"ComboWaitTime", false, 0, false, 60},
    {"KnifeMinSpeed", false, 0, true, 10},
    {"KnifeMaxSpeed", false, 0, true, 10},
    {"KnifeSpeedCameraSpeedRate", false, 0, false, 10},
    {"ObstaclePercent", false, 0, false, 1},
    {"ObstaclePercentMin", false, 0, false, 1},
    {"ObstaclePercentMinForMaxLevel", true, 0, false, 1000000},
    {"MinComboStartSpeedParticle", true, 1, false, 100},
    {"CoinBonusEachLevel", true, 0, false, 1000000},
    {"CoinPerUnlock", true, 0, false, 1000000},
    {"CoinPerReward", true, 0, false, 1000000},
    {"ContinousFruitPercent", false, 0, false, 1},
    {"ContinousFruitMin", true, 1, false, 1000},
    {"ContinousFruitMax", true, 1, false, 1000},
    {"ContinousFruitStartGoalPercent", false, 0, false, 1},
    {"ContinousFruitEndGoalPercent", false, 0, false, 1},
};
// Pairs whose first may not exceed the second.
constexpr std::pair<const char*, const char*> kOrderedPairs[] = {
    {"MinSpeed", "MaxSpeed"},
    {"KnifeMinSpeed", "KnifeMaxSpeed"},
    {"ContinousFruitMin", "ContinousFruitMax"},
    {"ContinousFruitStartGoalPercent", "ContinousFruitEndGoalPercent"},
};

using Values = std::map<std::string, sdk::remote_config::Scalar, std::less<>>;

// The number as the loader would put it into Config; nothing when that view cannot read it (the
// loader then answers the default with a warning of its own).
std::optional<double> AsRead(const TuningRange& range, const sdk::remote_config::Scalar& value) {
  if (range.integer) {
    const std::optional<std::int64_t> v = sdk::remote_config::ReadInt64(value);
    if (!v) return std::nullopt;
    // Judges the number the game would see, not the one served: 4294967295 becomes -1 and fails a
    // minimum of 0, while 2^32 + 50 is judged as 50.
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(*v)));
  }
  const std::optional<double> v = sdk::remote_config::ReadDouble(value);
  if (!v) return std::nullopt;
  // Casting such a value to float would be undefined, so it is returned as it is; it lies outside
  // every range in the table and is refused there.
  if (std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return *v;
  // Narrowing before the check matters at the edges: 1e-60 becomes 0 as a float, so MinSpeed
  // refuses it although the double is above 0.
  return static_cast<double>(static_cast<float>(*v));
}

// Nine significant digits tell any two floats apart, at the price of showing a float 0.1 as
// 0.100000001.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// For MinSpeed this reads "above 0 and at most 100", for LevelGoal "from 1 to 1000000".
std::string RangeText(const TuningRange& r) {
  return r.minOpen ? "above " + Number(r.min) + " and at most " + Number(r.max)
                   : "from " + Number(r.min) + " to " + Number(r.max);
}

// Null for a key that has no row, such as TestDeviceIds.
const TuningRange* RangeOf(std::string_view key) {
  for (const TuningRange& r : kTuningRanges)
    if (key == r.key) return &r;
  return nullptr;
}

// Refusing means erasing the entry, so that the default applies in its place. The warning shows
// the served and the kept number as the game would read them, or the raw text when the served
// value has no numeric reading.
void Refuse(Values& values, const std::string& key, const std::string& why, const Values& defaults) {
  const auto it = values.find(key);
  // A key that was not served leaves nothing to refuse; the pair check relies on this when it
  // names both ends.
  if (it == values.end()) return;
  const TuningRange* range = RangeOf(key);
  const std::optional<double> served = range ? AsRead(*range, it->second) : std::nullopt;
  const auto fallback = defaults.find(key);
  const std::optional<double> kept =
      range && fallback != defaults.end() ? AsRead(*range, fallback->second) : std::nullopt;
  Log().Warning("remote config: '" + key +
                "' = " + (served ? Number(*served) : sdk::remote_config::ReadText(it->second)) +
                " is refused (" + why + "); keeping " + (kept ? Number(*kept) : std::string("the default")));
  // Comes last because the warning still reads the entry through `it`.
  values.erase(it);
}

}  // namespace

// Ranges are checked before pairs, so the pair check compares only values that passed on their
// own, or their defaults. `values` is changed in place; `defaults` is only read and is not itself
// checked against the ranges.
void RefuseSenselessTuning(Values& values, const Values& defaults) {
  for (const TuningRange& r : kTuningRanges) {
    const auto it = values.find(r.key);
    if (it == values.end()) continue;
    const std::optional<double> v = AsRead(r, it->second);
    if (!v) continue;
    // Written as negated comparisons so that NaN is refused too: each comparison with NaN is
    // false, and its negation therefore counts as out of range.
    const bool below = r.minOpen ? !(*v > r.min) : !(*v >= r.min);
    // Refuse erases the entry that `it` points to, so `it` must not be used after this. The loop
    // walks the table and not the map, which keeps the erasing harmless to it.
    if (below || !(*v <= r.max)) Refuse(values, r.key, "it must be " + RangeText(r), defaults);
  }
  for (const auto& [low, high] : kOrderedPairs) {
    // RangeOf is dereferenced without a test, so both keys of an ordered pair must have a row in
    // kTuningRanges.
    const TuningRange& lr = *RangeOf(low);
    const TuningRange& hr = *RangeOf(high);
    // The number that would be in force for this key: the served one if it can be read, else the
    // default, else nothing. A pair can thus be out of order with just one end served, as when
    // MinSpeed 12 meets a default MaxSpeed of 10.
    auto effective = [&](const TuningRange& r) -> std::optional<double> {
      if (auto it = values.find(r.key); it != values.end())
        if (auto v = AsRead(r, it->second)) return v;
      if (auto it = defaults.find(r.key); it != defaults.end()) return AsRead(r, it->second);
      return std::nullopt;
    };
    const std::optional<double> a = effective(lr);
    const std::optional<double> b = effective(hr);
    // Equal ends are in order, and a pair with an unknown end is not judged.
    if (!a || !b || *a <= *b) continue;
    const std::string why = std::string(low) + " " + Number(*a) + " is above " + high + " " + Number(*b);
    // Whichever of the two was served goes; the defaults are in order.
    Refuse(values, low, why, defaults);
    // Dropping just one could leave the other at odds with a default: with 3 and 2 served over
    // defaults 5 and 10, removing only the 3 would pair 5 with 2.
    Refuse(values, high, why, defaults);
  }
}

ConfigLoader::ConfigLoader(sdk::remote_config::RemoteConfig& service) : service_(service) {}

// Returns before the fetch has answered. One handler is held at a time, so a second call made
// before the first answer replaces it.
void ConfigLoader::LoadRemoteConfig(std::function<void()> completionHandler) {
  completionHandler_ = std::move(completionHandler);
  state = LoadState::Loading;
  service_.Fetch(0.0).ContinueOnMainThread([this, alive = life_.Watch()](const sdk::Task<void>& task) {
    // The loader may be gone by the time the task answers, so this test has to come before any use
    // of a member.
    if (alive.expired()) return;
    FetchRemoteConfigCompleted(task);
    // Has to follow the report above, which activates freshly fetched values; the other way round,
    // Config would be filled from the earlier ones.
    Fetch();
    // Called after the pass, so the handler can already read the new values in Config.
    if (completionHandler_) completionHandler_();
    if (state != LoadState::Loaded) Log().Error("Fetch remote config failed. Do all fields exist online?");
  });
}

// Runs the pass over whatever the service holds now, without asking for a fetch.
void ConfigLoader::Load() {
  Fetch();
  state = LoadState::Loaded;
}

// Leaves both the service and Config untouched. The handler runs before the state turns to Loaded,
// so a handler that reads `state` still sees the earlier value.
void ConfigLoader::LoadOfflineConfig(std::function<void()> completionHandler) {
  if (completionHandler) completionHandler();
  state = LoadState::Loaded;
}

// The task's outcome sets only the state and a log line; whether values are activated depends on
// the status the service itself reports below.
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

// Sends no request: it reads what the service holds at this moment. The float reads pass the
// current Config value as a fallback for numbers too large for a float; the integer reads wrap and
// take none. Ranges are not looked at here, as that is the work of RefuseSenselessTuning. A new
// setting needs a line here, one in RemoteDefaultsFromConfig and, if it is to be bounded, a row in
// kTuningRanges.
void ConfigLoader::Fetch() {
  // An empty text yields a list with one empty identifier, not an empty list.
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
  // Says that the pass has run, not that a fetch succeeded.
  state = LoadState::Loaded;
  Log().Info("gg: Fetched ===========================================================");
}

void ConfigLoader::SetDefaultConfig() {}

int32_t ConfigLoader::GetInt(std::string_view key) const {
  // Modular conversion: only the low 32 bits survive (2^32 + 1 reads 1).
  return static_cast<int32_t>(static_cast<uint32_t>(service_.GetValue(key).AsInt64()));
}

// Only a positive number counts as true: 0 and -1 are false, and so is 2^32, whose low 32 bits are
// 0.
bool ConfigLoader::GetBool(std::string_view key) const {
  return GetInt(key) > 0;
}

// `current` is returned only for a magnitude no float can hold, such as 1e39. It is no default for
// a missing key: whatever the service answers for one is narrowed like any other value.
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

// An unreadable piece keeps its place as 0, so positions stay aligned: "1,x,3" gives 1, 0, 3. An
// empty text gives a single 0 and a warning.
std::vector<float> ConfigLoader::GetFloatArray(std::string_view key) const {
  std::vector<float> out;
  for (const std::string& piece : Split(GetString(key), ',')) out.push_back(ParsePiece<float>(key, piece));
  return out;
}

// As for floats, but a fraction is no integer: "2.5" stops at the point and reads 0.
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

// Takes Config as it stands at the call, so it yields the built-in values only before a pass has
// overwritten them; later it returns the tuned ones.
std::map<std::string, sdk::remote_config::Scalar, std::less<>> RemoteDefaultsFromConfig() {
  std::string devices;
  // Joined with the same comma that Fetch splits on, so a list of "a" and "b" becomes "a,b" and
  // comes back unchanged, as long as no identifier contains a comma.
  for (size_t i = 0; i < Config::TestDeviceIds.size(); ++i)
    devices += (i ? "," : "") + Config::TestDeviceIds[i];
  // Both conversions widen without loss, so GetInt and GetFloat can narrow a default back to
  // exactly the number Config held.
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
