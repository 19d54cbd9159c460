// Test support for the ad and analytics services: an engine whose frames pump a simulated clock and
// the main-thread hand-off as the program does, with the test-ads SDK and the analytics service on
// that clock, the services template copied into the project scene, a time line and a recorder of
// the ad signals (with the frame and whether it came on the test's own, main, thread).
#pragma once

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "game/core/run_log.h"
#include "game/core/signals.h"
#include "game/services/ads_base.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_helper.h"
#include "game/services/service_bootstrap.h"
#include "game/services/services_template.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/ads_settings.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

struct SignalSeen {
  std::string what;  // "reward Continue", "close", "reward_loaded"
  int64_t frame;
  bool onMainThread;
};

class ServiceWorld {
 public:
  // `frameSeconds` up to 0.1 (the engine's longest frame); long waits run faster with big frames.
  explicit ServiceWorld(
      const std::string& adsSettings, float frameSeconds = 1.0f / 60.0f,
      sdk::analytics::DependencyStatus dependencies = sdk::analytics::DependencyStatus::Available)
      : dt(frameSeconds) {
    const sdk::ads::AdsSettingsResult parsed = sdk::ads::ParseAdsSettings(adsSettings);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    log.SetClock(&eng.time().time, &eng.time().frameCount);
    DeclareGameSignals(eng.signals());
    sdk::analytics::AnalyticsOptions an;
    an.dataDir = dir.path;
    an.clientId = "test";
    an.dependencyAnswer = dependencies;
    analytics =
        std::make_unique<sdk::analytics::Analytics>(an, sdk::MakeWorker("analytics", clock), mainThread);
    ads = std::make_unique<sdk::ads::AdsSdk>(parsed.settings, sdk::MakeWorker("ads", clock));

    engine::Container& c = eng.container();
    c.BindInstance<engine::PlatformServices>(&platform);
    c.BindInstance<RunLog>(&log);
    c.BindInstance<sdk::MainThreadQueue>(&mainThread);
    c.BindInstance<sdk::ads::AdsSdk>(ads.get());
    c.BindInstance<sdk::analytics::Analytics>(analytics.get());
    c.BindLazy<BrenvoLibs::AnalyticsHelper>(
        [this] { return std::make_unique<BrenvoLibs::AnalyticsHelper>(*analytics, &log); });
    eng.AddPreFrameHook([this] {
      clock.RunUntil(eng.time().unscaledTime + static_cast<double>(dt));
      mainThread.Drain();
    });

    sdk::settings::GameSettings settings;
    settings.androidAds = {"banner-a", "interstitial-a", "rewarded-a", "native-a"};
    settings.iosAds = {"banner-i", "interstitial-i", "rewarded-i", "native-i"};
    engine::GameObject& copy = eng.Instantiate(Brenvo::BuildServicesTemplate(eng, settings));
    facade = copy.GetComponent<Brenvo::AdsManager>();
    service = copy.GetComponent<Brenvo::AdsBase>();
    bootstrap = copy.GetComponent<BrenvoLibs::ServiceBootstrap>();

    auto seen = [this](std::string what) {
      signals.push_back({std::move(what), eng.time().frameCount, std::this_thread::get_id() == mainId});
    };
    eng.signals().Subscribe<Signals::RewardItem>(
        [seen](const Signals::RewardItem& r) { seen("reward " + r.id); }, nullptr);
    eng.signals().Subscribe<Signals::CloseAds>([seen](const Signals::CloseAds&) { seen("close"); }, nullptr);
    eng.signals().Subscribe<Signals::RewardAdLoaded>(
        [seen](const Signals::RewardAdLoaded&) { seen("reward_loaded"); }, nullptr);
  }

  void Frame() { eng.Tick(dt); }
  void RunFor(double seconds) {
    const double end = eng.time().time + seconds;
    while (eng.time().time + 1e-9 < end) Frame();
  }
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 60) {
    const double end = eng.time().time + maxSeconds;
    while (!done()) {
      if (eng.time().time >= end) return false;
      Frame();
    }
    return true;
  }

  // Time-line entries of the ad service with this text.
  std::vector<RunEvent> Ad(std::string_view what) const {
    std::vector<RunEvent> out;
    for (const RunEvent& e : log.events())
      if (e.type == RunEventType::Ad && e.text == what) out.push_back(e);
    return out;
  }
  int Count(std::string_view what) const { return static_cast<int>(Ad(what).size()); }
  std::vector<SignalSeen> Seen(std::string_view what) const {
    std::vector<SignalSeen> out;
    for (const SignalSeen& s : signals)
      if (s.what == what) out.push_back(s);
    return out;
  }

  float dt;
  engine::LogCapture capture;  // silences and records the services' log lines
  TempDir dir;
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  engine::RecordingPlatform platform{"/nonexistent/twinchop-test"};
  RunLog log;
  std::thread::id mainId = std::this_thread::get_id();
  std::vector<SignalSeen> signals;
  engine::Engine eng;  // after what its objects use; the SDKs below go first, as in the program
  std::unique_ptr<sdk::analytics::Analytics> analytics;
  std::unique_ptr<sdk::ads::AdsSdk> ads;
  Brenvo::AdsManager* facade = nullptr;
  Brenvo::AdsBase* service = nullptr;
  BrenvoLibs::ServiceBootstrap* bootstrap = nullptr;
};

}  // namespace servicetest
