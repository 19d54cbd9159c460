// The analytics logger and the service bootstrap on the analytics service: what reaches the journal
// with the gate closed and open, the parameters and their order, and the dependency check's answer.
#include "game/services/analytics_helper.h"

#include "game/services/service_bootstrap.h"
#include "sdk/analytics/analytics.h"

#include "tests/game/services/service_world.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using servicetest::ServiceWorld;
using Json = nlohmann::ordered_json;

// Every event in the journal, as "name {params}" with the parameters in their order.
std::vector<std::string> Journal(const ServiceWorld& w) {
  // Each line of the journal is one JSON object. The ordered JSON type keeps parameters as they
  // were written; the plain one sorts them by name and would hide a change of order. A file that
  // cannot be opened gives an empty list.
  std::vector<std::string> out;
  std::ifstream in(w.dir.File(sdk::analytics::Analytics::kJournalFileName));
  for (std::string line; std::getline(in, line);) {
    const Json event = Json::parse(line);
    out.push_back(event["name"].get<std::string>() + " " + event["params"].dump());
  }
  return out;
}

BrenvoLibs::AnalyticsHelper& Helper(ServiceWorld& w) {
  return *w.eng.container().Resolve<BrenvoLibs::AnalyticsHelper>();
}

// Sends the five gated events first and the three ungated ones after them. The tests compare the
// journal in order, so a call added or moved here has to be matched in their expected lists.
void LogEverything(BrenvoLibs::AnalyticsHelper& h) {
  h.Log("level_start", "level", "3");
  h.Log(Signals::Log("shop_open", "shop", "knife"));
  Signals::LogException exception;
  // The content becomes the parameter's name, with "1" as its value, so the journal shows
  // {"RequestInterstitial":"1"}.
  exception.content = "RequestInterstitial";
  h.LogException(exception);
  h.LogTutorialStart();
  h.LogTutorialComplete();
  h.LogEarnVirtualCurrency(30);
  h.LogSpendVirtualCurrency("KnifeGold", 500);
  h.LogUsedPowerUp("Continue");
}

// Written out as the exact journal text: texts are quoted and amounts are plain numbers, so a
// value sent as text would fail the comparison.
const std::vector<std::string> kUngated = {
    R"(earn_virtual_currency {"virtual_currency_name":"coin","value":30})",
    R"(spend_virtual_currency {"item_name":"KnifeGold","virtual_currency_name":"coin","value":500})",
    R"(used_power_up {"item_name":"Continue","value":1})",
};

TEST(AnalyticsHelper, ClosedGateDropsTheGatedEventsSilentlyAndSendsCurrencyEvents) {
  ServiceWorld w("");
  BrenvoLibs::AnalyticsHelper& h = Helper(w);
  ASSERT_FALSE(h.IsFireDependencyChecked);
  // Drops the lines written while the world was starting, so the check for silence covers
  // LogEverything alone.
  w.capture.Clear();
  LogEverything(h);
  EXPECT_EQ(Journal(w), kUngated);
  EXPECT_TRUE(w.capture.Lines().empty()) << "a closed gate writes no log line";
}

TEST(AnalyticsHelper, BootstrapOpensTheGateWhenTheDependenciesAreAvailable) {
  ServiceWorld w("");
  BrenvoLibs::AnalyticsHelper& h = Helper(w);
  EXPECT_EQ(w.bootstrap->analyticsHelper, &h) << "the shared logger, by injection";
  int called = 0;
  // Init returns before the check has answered. The gate stays closed until the answer arrives
  // during the frames run below, and the callback comes with it.
  w.bootstrap->Init([&] { ++called; });
  h.LogEarnVirtualCurrency(5);  // before the check has answered: still sent
  w.Frame();
  EXPECT_FALSE(h.IsFireDependencyChecked) << "the check answers after a short delay";
  ASSERT_TRUE(w.RunUntil([&] { return called > 0; }, 2));
  EXPECT_TRUE(h.IsFireDependencyChecked);
  LogEverything(h);
  // The 5 coins lead the list because they were logged while the gate was closed. Gated events
  // logged in that time would be lost, not queued for later.
  std::vector<std::string> expected = {R"(earn_virtual_currency {"virtual_currency_name":"coin","value":5})",
                                       R"(level_start {"level":"3"})",
                                       R"(shop_open {"shop":"knife"})",
                                       R"(game_exception {"RequestInterstitial":"1"})",
                                       R"(tutorial_begin {})",
                                       R"(tutorial_complete {})"};
  expected.insert(expected.end(), kUngated.begin(), kUngated.end());
  EXPECT_EQ(Journal(w), expected);
  EXPECT_EQ(called, 1);
  // The run's time line names each event sent, currency events with their value.
  int currency = 0;
  for (const RunEvent& e : w.log.events())
    if (e.type == RunEventType::Analytics && e.text == "spend_virtual_currency") currency = e.a;
  EXPECT_EQ(currency, 500);
}

TEST(AnalyticsHelper, FailedDependencyCheckWritesOneErrorLineAndKeepsTheGateClosed) {
  ServiceWorld w("", 1.0f / 60, sdk::analytics::DependencyStatus::Missing);
  BrenvoLibs::AnalyticsHelper& h = Helper(w);
  w.capture.Clear();
  w.bootstrap->Init();
  // Two seconds give the check time to answer, as in the successful case; looking earlier would
  // find the gate closed just because the answer was pending.
  w.RunFor(2);
  EXPECT_FALSE(h.IsFireDependencyChecked);
  int errors = 0;
  for (const engine::LogLine& l : w.capture.Lines()) errors += l.level == engine::LogLevel::Error ? 1 : 0;
  // Counts error lines of all kinds, so a second error with another text would fail here even
  // though the next check still found its one line.
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(w.capture.Count("Could not resolve all analytics dependencies: missing"), 1);
  LogEverything(h);
  EXPECT_EQ(Journal(w), kUngated);
}

}  // namespace
