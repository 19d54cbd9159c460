// The analytics logger on the analytics service.
#include "game/services/analytics_helper.h"

#include "engine/core/log.h"
#include "game/core/run_log.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_names.h"

#include <exception>

namespace BrenvoLibs {

namespace an = sdk::analytics;

// Each logging method sends one event to the analytics service and then adds an entry to the run
// log, so an entry stands for a send that returned normally. The gated methods return before both
// steps while the gate is closed. The free-form and power-up methods catch what the service throws
// and write an error line; from the other methods it passes on to the caller.
AnalyticsHelper::AnalyticsHelper(an::Analytics& analytics, RunLog* runLog)
    : analytics_(analytics), runLog_(runLog) {}

// Does nothing without a run log. `value` stays 0 for events that carry no amount.
void AnalyticsHelper::Note(const char* name, int value) {
  if (runLog_) runLog_->Add(RunEventType::Analytics, value, 0, 0, 0, runLog_->Intern(name));
}

// Unpacks the signal into the three-string form, which holds the gate and the catch, so both forms
// behave alike.
void AnalyticsHelper::Log(const Signals::Log& log) {
  Log(log.name, log.paramName, log.paramValue);
}

void AnalyticsHelper::Log(const std::string& name, const std::string& paramName,
                          const std::string& paramValue) {
  if (!IsFireDependencyChecked) return;
  try {
    analytics_.LogEvent(name, paramName, paramValue);
    // Inside the try and after the send: an event that throws leaves an error line and no entry.
    Note(name.c_str());
  } catch (const std::exception& e) {
    engine::Log::Get().Error(std::string("Logging to the analytics service failed: ") + e.what());
  } catch (...) {
    engine::Log::Get().Error("Logging to the analytics service failed: unknown error");
  }
}

void AnalyticsHelper::LogException(const Signals::LogException& log) {
  if (!IsFireDependencyChecked) return;
  analytics_.LogEvent(ExceptionKey, log.content, DefaultParamValue);
  Note(ExceptionKey);
}

void AnalyticsHelper::LogTutorialStart() {
  if (!IsFireDependencyChecked) return;
  analytics_.LogEvent(an::kEventTutorialBegin);
  Note(an::kEventTutorialBegin);
}

void AnalyticsHelper::LogTutorialComplete() {
  if (!IsFireDependencyChecked) return;
  analytics_.LogEvent(an::kEventTutorialComplete);
  Note(an::kEventTutorialComplete);
}

void AnalyticsHelper::LogEarnVirtualCurrency(int value) {
  analytics_.LogEvent(an::kEventEarnVirtualCurrency,
                      {an::Parameter(an::kParameterVirtualCurrencyName, CurrencyName),
                       an::Parameter(an::kParameterValue, static_cast<int64_t>(value))});
  Note(an::kEventEarnVirtualCurrency, value);
}

// The amount goes out with the sign it was given; the event name alone tells spending from
// earning, so a caller passes 30, not -30, for 30 coins spent.
void AnalyticsHelper::LogSpendVirtualCurrency(const std::string& itemName, int value) {
  analytics_.LogEvent(an::kEventSpendVirtualCurrency,
                      {an::Parameter(an::kParameterItemName, itemName),
                       an::Parameter(an::kParameterVirtualCurrencyName, CurrencyName),
                       an::Parameter(an::kParameterValue, static_cast<int64_t>(value))});
  Note(an::kEventSpendVirtualCurrency, value);
}

// The quantity is fixed at 1, so one call stands for one use and three uses need three calls.
void AnalyticsHelper::LogUsedPowerUp(const std::string& productId) {
  try {
    analytics_.LogEvent(UsedPowerUpKey, {an::Parameter(an::kParameterItemName, productId),
                                         an::Parameter(an::kParameterValue, static_cast<int64_t>(1))});
    Note(UsedPowerUpKey, 1);
  } catch (const std::exception& e) {
    engine::Log::Get().Error(std::string("aaa LogUsePowerUp: ") + e.what());
  } catch (...) {
    engine::Log::Get().Error("aaa LogUsePowerUp: unknown error");
  }
}

}  // namespace BrenvoLibs
