// The settings file: the shipped one reads, and each kind of mistake is one line naming the value.
#include "sdk/settings/game_settings.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using sdk::settings::LoadGameSettings;
using sdk::settings::ParseGameSettings;

// Checks the reading of the settings file from both sides: the one in the assets folder must load,
// and spoiled copies of it must be refused. The path is built from this source file's own path,
// three parents up and then into assets, so it does not depend on the working directory. The
// second test parses that file once, damages a fresh copy for each case and feeds the text back
// through ParseGameSettings.
const std::string kShipped =
    (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets" / "settings.json")
        .string();

TEST(GameSettings, TheShippedFileReads) {
  const auto result = LoadGameSettings(kShipped);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.settings.androidAppId, "com.twinchop.game");
  EXPECT_EQ(result.settings.testDeviceIds.size(), 3u);
  EXPECT_FALSE(result.settings.androidAds.rewarded.empty());
  EXPECT_FALSE(result.settings.iosAds.native.empty());
  EXPECT_NE(result.settings.zindleAppId, result.settings.pasteloAppId);
}

TEST(GameSettings, EachMistakeIsOneLineNamingTheValue) {
  const nlohmann::json good = nlohmann::json::parse(sdk_test::ReadText(kShipped));
  // One mistake: spoil changes the copy in place, and error is the beginning of the message it
  // must give.
  struct Case {
    std::function<void(nlohmann::json&)> spoil;
    std::string error;
  };
  // Nested values are named by their dotted path and list entries by their index, counted from 0,
  // as in test_device_ids[1] for the second one.
  const std::vector<Case> cases = {
      {[](auto& j) { j.erase("ios_app_id"); }, "settings.json: ios_app_id: missing"},
      {[](auto& j) { j["colour"] = "red"; }, "settings.json: colour: unknown key"},
      {[](auto& j) { j["android_app_id"] = "twinchop"; },
       "settings.json: android_app_id: 'twinchop' is not a package"},
      {[](auto& j) { j["android_app_id"] = "com..game"; },
       "settings.json: android_app_id: 'com..game' is not a package"},
      {[](auto& j) { j["sister_titles"]["pastelo"] = 7; },
       "settings.json: sister_titles.pastelo: expected non-empty text"},
      {[](auto& j) { j["ads"]["android"]["banner"] = ""; },
       "settings.json: ads.android.banner: expected non-empty text"},
      {[](auto& j) { j["ads"]["ios"].erase("native"); }, "settings.json: ads.ios.native: missing"},
      {[](auto& j) { j["test_device_ids"][1] = "959deafc79613e199039c08443517ec2"; },
       "settings.json: test_device_ids[1]: '959deafc79613e199039c08443517ec2' is not 32 upper-case"},
      {[](auto& j) { j["test_device_ids"][0] = "ABC"; },
       "settings.json: test_device_ids[0]: 'ABC' is not 32"},
      {[](auto& j) { j["test_device_ids"] = nlohmann::json::array(); },
       "settings.json: test_device_ids: expected a non-empty list"},
      {[](auto& j) { j = nlohmann::json::array(); }, "settings.json: the file: expected an object"},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, so that one case's mistake cannot show up in the next.
    nlohmann::json spoiled = good;
    c.spoil(spoiled);
    const auto result = ParseGameSettings(spoiled.dump());
    // rfind with position 0 tests for a prefix, so an expected text may stop early, as \"'ABC' is
    // not 32\" does.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    // A refused file must leave the settings empty, not half filled.
    EXPECT_TRUE(result.settings.androidAppId.empty());
  }
  EXPECT_EQ(ParseGameSettings("{").error.rfind("settings.json: not valid JSON", 0), 0u);
  // A file that cannot be found is named by the full path asked for, where parse errors begin with
  // plain settings.json.
  EXPECT_EQ(LoadGameSettings("/no/such/settings.json").error, "/no/such/settings.json: no such file");
}

}  // namespace
