// The analytics logger: turns game events into analytics events. Free-form, exception and tutorial
// events wait for the gate (the dependency check's success, opened by ServiceBootstrap) and are
// dropped silently while it is closed; currency and power-up events are always sent. A plain object
// shared through the project container, made on first need.
#pragma once

#include "game/core/signals.h"

#include <string>

class RunLog;
namespace sdk::analytics {
class Analytics;
}

namespace BrenvoLibs {

class AnalyticsHelper {
 public:
  static constexpr const char* ExceptionKey = "game_exception";
  static constexpr const char* DefaultParamValue = "1";
  static constexpr const char* UsedPowerUpKey = "used_power_up";
  static constexpr const char* CurrencyName = "coin";

  // `analytics` outlives the logger; `runLog` (optional) records every event sent.
  explicit AnalyticsHelper(sdk::analytics::Analytics& analytics, RunLog* runLog = nullptr);

  bool IsFireDependencyChecked = false;  // the gate

  void Init() { IsFireDependencyChecked = true; }
  // Gated. A failure of the service is caught and logged.
  void Log(const Signals::Log& log);
  void Log(const std::string& name, const std::string& paramName, const std::string& paramValue);
  // Gated: event "game_exception" with one parameter named `content`, valued "1".
  void LogException(const Signals::LogException& log);
  void LogTutorialStart();     // gated
  void LogTutorialComplete();  // gated
  // Not gated: currency "coin", the value as a 64-bit integer.
  void LogEarnVirtualCurrency(int value);
  void LogSpendVirtualCurrency(const std::string& itemName, int value);
  // Not gated; a failure of the service is caught and logged.
  void LogUsedPowerUp(const std::string& productId);

 private:
  void Note(const char* name, int value = 0);

  sdk::analytics::Analytics& analytics_;
  RunLog* runLog_;
};

}  // namespace BrenvoLibs
