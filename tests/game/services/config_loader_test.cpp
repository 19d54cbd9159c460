// The remote configuration loader on the remote tuning service, against a real HTTP server on
// 127.0.0.1: the log texts and their order for each outcome, the one pass over Config, the low-32-bit
// integer rule, the text split rule and the values kept from an earlier launch.
#include "game/services/config_loader.h"

#include "engine/core/log.h"
#include "game/core/config.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"
#include "sdk/remote_config/remote_config.h"

#include "tests/game/services/local_server.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using BrenvoLibs::Config;
using BrenvoLibs::ConfigLoader;
using BrenvoLibs::LoadState;

namespace BrenvoLibs {
// Reaches the getters that no game code calls.
struct ConfigLoaderProbe {
  static std::vector<int32_t> Ints(const ConfigLoader& l, const char* key) { return l.GetIntArray(key); }
  static std::vector<float> Floats(const ConfigLoader& l, const char* key) { return l.GetFloatArray(key); }
  static bool Bool(const ConfigLoader& l, const char* key) { return l.GetBool(key); }
  static std::string Text(const ConfigLoader& l, const char* key) { return l.GetString(key); }
};
}  // namespace BrenvoLibs
using BrenvoLibs::ConfigLoaderProbe;

namespace {

// Passed to ResetDefaults as the default list, so a test can tell device ids kept from the
// defaults apart from the served "AA,,BB".
const std::vector<std::string> kDevices = {"565585E580426A91227F6EB5ECE98AF0",
                                           "95D84EB4BB4413C57D820665FA2B1766",
                                           "473792EBA60A27D069BF59AF28946487"};
std::string ReadText(const std::string& path) {
  // The second iterator, written {}, is the end of the stream, so the whole file is read. A file
  // that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteText(const std::string& path, const std::string& text) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be read at once by the next launch.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const std::string kFetched = "gg: Fetched " + std::string(59, '=');

// One launch: the service on a simulated clock with the Config defaults registered, and its loader.
struct Launch {
  // Members are destroyed in reverse order: the loader goes before the service it refers to, and
  // the service before the queue and clock it was built on. Keep this order when adding members.
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  std::unique_ptr<sdk::remote_config::RemoteConfig> service;
  std::unique_ptr<ConfigLoader> loader;
  double now = 0;

  // `checked`: with the game's value check installed, as the program runs it.
  Launch(const std::string& url, const std::string& dataDir, bool checked = false) {
    sdk::remote_config::RemoteConfigOptions o;
    o.url = url;
    o.dataDir = dataDir;
    service = std::make_unique<sdk::remote_config::RemoteConfig>(o, sdk::MakeWorker("remote_config", clock),
                                                                 mainThread);
    // The defaults are taken from Config as it stands at this moment. Tests therefore reset Config
    // before building a Launch; later changes to Config do not alter these defaults.
    service->SetDefaults(BrenvoLibs::RemoteDefaultsFromConfig());
    if (checked) service->SetValueCheck(BrenvoLibs::RefuseSenselessTuning);
    loader = std::make_unique<ConfigLoader>(*service);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      // The clock runs first, then the queue is drained, so a result that the worker posts during
      // this step is delivered in the same frame.
      clock.RunUntil(now);
      mainThread.Drain();
    }
  }
  bool LoadAndWait(std::function<void()> handler = {}) {
    loader->LoadRemoteConfig(std::move(handler));
    // Waits at most 600 frames, 10 simulated seconds, and stops as soon as the loader is done. The
    // result tells a timeout from a finished load; a failed fetch counts as loaded too.
    for (int i = 0; i < 600 && !loader->IsLoaded(); ++i) Frames(1);
    return loader->IsLoaded();
  }
};

// The texts of the loader's own lines, in order (the service's warnings left out).
std::vector<std::string> LoaderLines(const engine::LogCapture& capture) {
  std::vector<std::string> out;
  // Searching backwards from position 0 can match at the start alone, so this drops lines that
  // begin with the prefix and keeps those that merely contain it.
  for (const engine::LogLine& l : capture.Lines())
    if (l.text.rfind("remote config:", 0) != 0) out.push_back(l.text);
  return out;
}

class ConfigLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Config is static and shared by all tests, so it is put to known values before each one and
    // back again in TearDown.
    Config::ResetDefaults("com.twinchop.game", "com.twinchop.game", kDevices);
    // The handler reads document when a request comes in, so a test may replace the text after
    // SetUp as long as it does so before its fetch.
    server.Routes().Get("/tuning.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(document, "application/json");
    });
    server.Routes().Get("/throttled.json", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      // With the simulated clock starting at 2024-01-01 00:00:00, these 120 s give the "throttled
      // until 00:02:00" in the expected log line.
      res.set_header("Retry-After", "120");
    });
    server.Routes().Get("/broken.json", [](const httplib::Request&, httplib::Response& res) {
      // The closing brace is left out: the request itself succeeds and the failure comes from
      // reading the document.
      res.set_content("{\"LevelGoal\": 10", "application/json");
    });
    server.Start();
  }
  void TearDown() override { Config::ResetDefaults(); }

  engine::LogCapture capture;
  TempDir dir;
  servicetest::LocalServer server;
  // Each value exercises one rule: a plain integer, one beyond 32 bits, a fraction, text where a
  // number belongs, a number too large for a float, a list with an empty item and a negative
  // amount.
  std::string document = R"({"LevelGoal": 10, "MaxGoal": 4294967297, "MinSpeed": 2.5, "ComboWaitTime": "soon",
                             "MaxSpeed": 1e300, "TestDeviceIds": "AA,,BB", "CoinPerReward": -7})";
};

TEST_F(ConfigLoaderTest, SuccessfulFetchLogsInOrderAndAppliesEveryRule) {
  Launch launch(server.Url("/tuning.json"), dir.path);
  EXPECT_TRUE(launch.loader->IsIdle());
  std::vector<std::string> seenByHandler;
  // The handler copies the log at the moment it is called. Finding the "Fetched" line already
  // there proves that it runs after the pass over Config.
  ASSERT_TRUE(launch.LoadAndWait([&] { seenByHandler = LoaderLines(capture); }));
  const std::vector<std::string> expected = {
      "Fetch completed successfully!",
      "Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC).", kFetched};
  EXPECT_EQ(LoaderLines(capture), expected);
  EXPECT_EQ(seenByHandler, expected) << "the handler runs after the values are applied";
  EXPECT_EQ(Config::LevelGoal, 10);
  // 4294967297 is 4294967296 + 1, so cutting it to 32 bits leaves 1. No range check is installed
  // in this launch, so the small value is accepted.
  EXPECT_EQ(Config::MaxGoal, 1) << "2^32 + 1 keeps its low 32 bits";
  EXPECT_EQ(Config::CoinPerReward, -7);
  EXPECT_EQ(Config::MinSpeed, 2.5f);
  // Splitting keeps the empty item between the two commas, so the list has three entries and not
  // two.
  EXPECT_EQ(Config::TestDeviceIds, (std::vector<std::string>{"AA", "", "BB"}));
  EXPECT_EQ(Config::ComboWaitTime, 0.5f) << "unreadable text answers the default";
  EXPECT_TRUE(capture.Contains("value of 'ComboWaitTime' (\"soon\") cannot be read as"));
  EXPECT_EQ(Config::MaxSpeed, 8.0f) << "beyond the float range: kept";
  EXPECT_EQ(capture.Count("'MaxSpeed'"), 1);
  EXPECT_EQ(Config::ComboIncreaseStep, 0.3f) << "keys the document lacks answer the built-in tuning";
  EXPECT_EQ(Config::ContinousFruitMax, 10);
}

TEST_F(ConfigLoaderTest, FailedFetchAppliesTheValuesActivatedOnAnEarlierLaunch) {
  {
    // This launch fetches and activates the document, which stores its values in dir. The block
    // ends it before the second launch opens the same directory.
    Launch first(server.Url("/tuning.json"), dir.path);
    ASSERT_TRUE(first.LoadAndWait());
  }
  // Puts LevelGoal back to its default of 50, so the 10 found later must come from the stored
  // values and not from what the first launch left in Config.
  Config::ResetDefaults("com.twinchop.game", "com.twinchop.game", kDevices);
  capture.Clear();
  Launch second(servicetest::DeadUrl("/tuning.json"), dir.path);
  ASSERT_TRUE(second.LoadAndWait());
  EXPECT_EQ(LoaderLines(capture), (std::vector<std::string>{"Fetch encountered an error.",
                                                            "Fetch failed for unknown reason", kFetched}));
  EXPECT_EQ(Config::LevelGoal, 10);
  EXPECT_EQ(Config::TestDeviceIds, (std::vector<std::string>{"AA", "", "BB"}));
}

// With the game's check, a served value outside its field's range keeps the default (one line naming
// key and value) and is not stored; values an earlier build stored unchecked are refused at launch.
TEST_F(ConfigLoaderTest, SenselessValuesKeepTheDefaultAndAreNeitherActivatedNorStored) {
  // With the check installed, MaxGoal becomes 1 after the cut to 32 bits and is below 20.
  // LevelGoal is 4294967296 + 10, becomes 10 and passes. MinSpeed 9 is compared with the default
  // MaxSpeed of 8, as the document serves none.
  document = R"({"MaxGoal": 4294967297, "CoinPerReward": -7, "LevelGoal": 4294967306, "MinSpeed": 9,
                 "KnifeMaxSpeed": 1.2})";
  {
    Launch launch(server.Url("/tuning.json"), dir.path, true);
    ASSERT_TRUE(launch.LoadAndWait());
    EXPECT_EQ(Config::MaxGoal, 500);
    EXPECT_EQ(Config::CoinPerReward, 500);
    EXPECT_EQ(Config::MinSpeed, 2.0f) << "above the default MaxSpeed";
    EXPECT_EQ(Config::LevelGoal, 10) << "in range once cut to 32 bits, as the loader reads it";
    // An accepted value in the same document is applied as usual: refusal works key by key and
    // does not discard the rest.
    EXPECT_EQ(Config::KnifeMaxSpeed, 1.2f);
    EXPECT_TRUE(capture.Contains(
        "remote config: 'MaxGoal' = 1 is refused (it must be from 20 to 100000000); keeping 500"));
    EXPECT_TRUE(capture.Contains("'CoinPerReward' = -7 is refused"));
    EXPECT_TRUE(capture.Contains("'MinSpeed' = 9 is refused (MinSpeed 9 is above MaxSpeed 8)"));
    // The stored file is read as plain text, since a refused key must not appear in it at all;
    // storing it would bring it back on the next launch.
    const std::string stored = ReadText(dir.File("remote_config.json"));
    EXPECT_EQ(stored.find("MaxGoal"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("CoinPerReward"), std::string::npos) << stored;
  }
  // An earlier build stored whatever it was served.
  WriteText(
      dir.File("remote_config.json"),
      R"({"format":1,"values":{"MaxSpeed":-3,"KnifeMinSpeed":1.4,"KnifeMaxSpeed":1.3,"LevelGoal":60}})");
  Config::ResetDefaults("com.twinchop.game", "com.twinchop.game", kDevices);
  capture.Clear();
  // With a dead address the stored file is the sole source besides the defaults, so the check has
  // to work on stored values and not just on fetched ones.
  Launch offline(servicetest::DeadUrl("/tuning.json"), dir.path, true);
  ASSERT_TRUE(offline.LoadAndWait());
  EXPECT_EQ(Config::MaxSpeed, 8.0f);
  // The stored pair has a minimum of 1.4 above its maximum of 1.3. Both are refused and the
  // default pair 0.6 and 1.5 returns, although 1.4 alone would fit below 1.5. With MaxSpeed this
  // makes three refusals.
  EXPECT_EQ(Config::KnifeMinSpeed, 0.6f);
  EXPECT_EQ(Config::KnifeMaxSpeed, 1.5f);
  EXPECT_EQ(Config::LevelGoal, 60);
  EXPECT_EQ(capture.Count("is refused"), 3);
}

TEST_F(ConfigLoaderTest, EachFailureHasItsLineAndTheBuiltInTuningSurvivesAFirstLaunch) {
  struct Case {
    const char* path;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"/throttled.json",
       {"Fetch encountered an error.", "Fetch throttled until 2024-01-01 00:02:00 UTC", kFetched}},
      {"/broken.json", {"Fetch encountered an error.", "Fetch failed for unknown reason", kFetched}},
      {"", {"Fetch encountered an error.", "Fetch failed for unknown reason", kFetched}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new directory for each case means no earlier launch has stored values there, so the
    // built-in tuning is all that is left to apply after the failure.
    TempDir fresh;
    capture.Clear();
    // Tests the first character: an empty path stands for a launch with no address configured,
    // which must fail like a broken document and not hang.
    Launch launch(*c.path ? server.Url(c.path) : "", fresh.path);
    ASSERT_TRUE(launch.LoadAndWait());
    EXPECT_EQ(LoaderLines(capture), c.lines);
    EXPECT_EQ(Config::LevelGoal, 50);
    EXPECT_EQ(Config::MaxGoal, 500);
    EXPECT_EQ(Config::ComboIncreaseStep, 0.3f);
    EXPECT_EQ(Config::KnifeSpeedCameraSpeedRate, 0.2f);
    EXPECT_EQ(Config::ContinousFruitEndGoalPercent, 0.4f);
    EXPECT_EQ(Config::TestDeviceIds, kDevices);
  }
}

TEST_F(ConfigLoaderTest, PendingStatusIsLoggedAndTheActiveValuesApplied) {
  Launch launch(server.Url("/tuning.json"), dir.path);
  launch.loader->LoadRemoteConfig();
  launch.Frames(6);  // a second fetch, still under way when the first answers
  // The second fetch starts before the first has answered. When the first does, the service still
  // reports a fetch in progress, so the loader logs that and activates nothing, even though the
  // document serves a LevelGoal of 10.
  launch.service->Fetch(0.0);
  for (int i = 0; i < 600 && !launch.loader->IsLoaded(); ++i) launch.Frames(1);
  ASSERT_TRUE(launch.loader->IsLoaded());
  EXPECT_EQ(LoaderLines(capture), (std::vector<std::string>{"Fetch completed successfully!",
                                                            "Latest Fetch call still pending.", kFetched}));
  EXPECT_EQ(Config::LevelGoal, 50) << "nothing was activated: the values in place are applied";
}

TEST_F(ConfigLoaderTest, HandlerThatLeavesTheStateNotLoadedIsReported) {
  Launch launch("", dir.path);
  // The loader looks at its state again after the handler returns. A handler that moves it away
  // from loaded is taken as a failed load and reported once.
  launch.loader->LoadRemoteConfig([&] { launch.loader->state = LoadState::Idle; });
  launch.Frames(3);
  EXPECT_EQ(capture.Count("Fetch remote config failed. Do all fields exist online?"), 1);

  // The offline path applies nothing and counts as loaded after its callback.
  bool called = false;
  Launch offline("", dir.path);  // registers the built-in tuning as the defaults
  // Changed after the launch took its defaults, so 1234 in Config and 50 in the service differ and
  // show which calls copy values.
  Config::LevelGoal = 1234;
  offline.loader->LoadOfflineConfig([&] { called = offline.loader->IsLoaded(); });
  // IsLoaded() is read inside the callback and is still false there, because the offline path
  // marks the load as done after calling back. No frames are run: it all happens within the call.
  EXPECT_FALSE(called) << "the callback runs first";
  EXPECT_TRUE(offline.loader->IsLoaded());
  EXPECT_EQ(Config::LevelGoal, 1234);
  // Load() applies the service's active values to Config at once and without a fetch, so the
  // default 50 replaces the 1234.
  offline.loader->Load();
  EXPECT_EQ(Config::LevelGoal, 50);
}

TEST_F(ConfigLoaderTest, ListAndTruthGettersFollowTheirRules) {
  // These keys are not part of Config. The getters read them straight from the activated values,
  // so the loader's pass over Config plays no part here.
  document =
      R"({"a": "1,-2,30", "b": "0.5,1.5", "c": "1,x", "big": 4294967297, "even": 4294967296, "neg": -1})";
  Launch launch(server.Url("/tuning.json"), dir.path);
  ASSERT_TRUE(launch.LoadAndWait());
  const ConfigLoader& l = *launch.loader;
  EXPECT_EQ(ConfigLoaderProbe::Ints(l, "a"), (std::vector<int32_t>{1, -2, 30}));
  EXPECT_EQ(ConfigLoaderProbe::Floats(l, "b"), (std::vector<float>{0.5f, 1.5f}));
  // An item that is not a number becomes 0 and keeps its place, so the list length still matches
  // the text; one line names the key and the item.
  EXPECT_EQ(ConfigLoaderProbe::Ints(l, "c"), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(capture.Count("an item of 'c' (\"x\") is not a number"), 1);
  // The truth getter uses the 32-bit rule too: 4294967297 is cut to 1 and is true, 4294967296 is
  // cut to 0 and is false. As -1 is false as well, being different from zero is not enough.
  EXPECT_TRUE(ConfigLoaderProbe::Bool(l, "big"));
  EXPECT_FALSE(ConfigLoaderProbe::Bool(l, "even")) << "low 32 bits are 0";
  EXPECT_FALSE(ConfigLoaderProbe::Bool(l, "neg"));
  EXPECT_EQ(ConfigLoaderProbe::Text(l, "a"), "1,-2,30");
}

}  // namespace
