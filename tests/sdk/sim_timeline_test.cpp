// Headless runs repeat: the three SDKs on one simulated clock, with real HTTP underneath, deliver
// the same events in the same order at the same frames when run twice.
#include "engine/core/log.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/interstitial_ad.h"
#include "sdk/ads/rewarded_video.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatch/worker.h"
#include "sdk/remote_config/remote_config.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

// Plays one scripted session of remote config, analytics and ads on a single SimLoop and returns
// what happened as text entries stamped with the frame number; the test plays it twice and
// compares the lists. Each call builds its own server, folder, clock and SDK objects, so the
// second run starts as the first did. Ad events are posted to loop.mainThread, so their entries
// are written while a frame drains that queue. Handlers and first requests are set up before
// RunFor, which turns the frames.
std::vector<std::string> PlayScenario() {
  engine::LogCapture log;
  TempDir dir;
  sdk_test::TestServer server;
  std::mutex serverMutex;
  int collectorCalls = 0;
  server.Routes().Get("/tuning.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"LevelGoal":10})", "application/json");
  });
  server.Routes().Post("/collect", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(serverMutex);
    // The first upload is answered 500 and later ones 204, so the run passes through a refused
    // upload before the unsent count is read.
    res.status = ++collectorCalls == 1 ? 500 : 204;
  });
  server.Start();

  // Declared before the SDK objects that are given its clock and queue, so it is destroyed after
  // them.
  sdk_test::SimLoop loop;
  std::vector<std::string> timeline;
  auto note = [&](const std::string& what) {
    timeline.push_back("frame " + std::to_string(loop.frame) + ": " + what);
  };

  sdk::remote_config::RemoteConfigOptions configOptions;
  configOptions.url = server.Url("/tuning.json");
  configOptions.dataDir = dir.path;
  sdk::remote_config::RemoteConfig config(configOptions, sdk::MakeWorker("remote_config", loop.clock),
                                          loop.mainThread);

  sdk::analytics::AnalyticsOptions analyticsOptions;
  analyticsOptions.dataDir = dir.path;
  analyticsOptions.collectorUrl = server.Url("/collect");
  analyticsOptions.clientId = "c";
  sdk::analytics::Analytics analytics(analyticsOptions, sdk::MakeWorker("analytics", loop.clock),
                                      loop.mainThread);

  const auto settings = sdk::ads::ParseAdsSettings("fill=0.5,latency=0.3,seed=5,duration=2");
  sdk::ads::AdsSdk ads(settings.settings, sdk::MakeWorker("ads", loop.clock));
  sdk::ads::InterstitialAd interstitial(ads, "i");
  sdk::ads::RewardedVideo rewarded(ads, "r");
  // As the game's ad service does: events go to the main thread, which reacts there.
  auto onMain = [&](std::string what, std::function<void()> then = nullptr) {
    // what and then are copied because onMain has returned by the time the event fires; the
    // references reach locals of PlayScenario, which last for the whole run.
    return [&, what, then] {
      loop.mainThread.Post([&, what, then] {
        note(what);
        analytics.LogEvent("ad_event", "what", what);
        if (then) then();
      });
    };
  };
  interstitial.OnLoaded += onMain("interstitial loaded");
  interstitial.OnFailedToLoad += [&](const sdk::ads::AdError& e) {
    // The message is known only when the event comes, so the handler is built here and called at
    // once by the trailing parentheses. The new Load runs in the drain, not inside the SDK's
    // callback.
    onMain("interstitial failed " + e.message, [&] { interstitial.Load({}); })();
  };
  rewarded.OnLoaded += onMain("rewarded loaded", [&] { rewarded.Show(); });
  rewarded.OnFailedToLoad += [&](const sdk::ads::AdError& e) {
    onMain("rewarded failed " + e.message, [&] { rewarded.Load({}); })();
  };
  rewarded.OnEarnedReward += [&](const sdk::ads::Reward&) { onMain("earned")(); };
  rewarded.OnClosed += onMain("closed");

  config.Fetch(0.0).ContinueOnMainThread([&](const sdk::Task<void>& t) {
    note(std::string("fetch ") + (t.IsCompletedSuccessfully() ? "completed" : "failed"));
    config.Activate();
    note("LevelGoal " + std::to_string(config.GetValue("LevelGoal").AsInt64()));
  });
  ads.Initialize([&](const sdk::ads::InitStatus&) {
    loop.mainThread.Post([&] {
      note("ads initialised");
      interstitial.Load({});
      rewarded.Load({});
    });
  });
  // 12 seconds at 1/60 each, rounded, is 720 frames, hence the "frame 720" the test expects in the
  // last entry.
  loop.RunFor(12.0);
  note("unsent " + std::to_string(analytics.UnsentCount()));
  return timeline;
}

TEST(SimulatedTimeline, TheSameRunGivesTheSameEventsAtTheSameFrames) {
  const std::vector<std::string> first = PlayScenario();
  const std::vector<std::string> second = PlayScenario();
  // The comparison covers length, order, text and frame numbers, so an event that moves by one
  // frame fails it.
  EXPECT_EQ(first, second);
  auto has = [&](const std::string& fragment) {
    return std::any_of(first.begin(), first.end(),
                       [&](const std::string& l) { return l.find(fragment) != l.npos; });
  };
  // The run exercised what it is meant to: a fetch, fills and no fills, a watched video, uploads.
  EXPECT_TRUE(has("fetch completed"));
  EXPECT_TRUE(has("LevelGoal 10"));
  EXPECT_TRUE(has("loaded"));
  EXPECT_TRUE(has("failed No fill"));
  EXPECT_TRUE(has("earned"));
  EXPECT_EQ(first.back(), "frame 720: unsent 0");
}

}  // namespace
