// The services of one run: the SDKs on their clock, the bindings, the services template copy, the
// per-frame pump and the wait for remote tuning before the first scene.
#include "app/services_setup.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "game/core/const.h"
#include "game/core/run_log.h"
#include "game/level/catalogue_loader.h"
#include "game/services/ads_manager.h"
#include "game/services/analytics_helper.h"
#include "game/services/config_loader.h"
#include "game/services/service_bootstrap.h"
#include "game/services/services_template.h"
#include "game/services/test_ad_presenter.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/ads_settings.h"
#include "sdk/analytics/analytics.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"
#include "sdk/remote_config/remote_config.h"
#include "sdk/settings/game_settings.h"

namespace app {

// Declared in the order of creation: the members go in reverse, the SDKs before the hand-off and the clock.
struct Services::Parts {
  engine::Engine* engine = nullptr;
  float frameSeconds = 1.0f / 60.0f;
  std::unique_ptr<sdk::Clock> clock;
  sdk::SimClock* simClock = nullptr;  // the same clock, in headless runs
  sdk::MainThreadQueue mainThread;
  std::unique_ptr<sdk::remote_config::RemoteConfig> remoteConfig;
  std::unique_ptr<sdk::analytics::Analytics> analytics;
  std::unique_ptr<sdk::ads::AdsSdk> ads;

  // The boot wait.
  std::string bootScene;
  bool waiting = false;
  bool requested = false;
  double waitStarted = 0.0;

  void BeforeFrame() {
    if (simClock) simClock->RunUntil(engine->time().unscaledTime + static_cast<double>(frameSeconds));
    mainThread.Drain();
    if (waiting) StepBootWait();
  }

  void StepBootWait() {
    engine::Container& c = engine->container();
    BrenvoLibs::ConfigLoader* loader = c.Resolve<BrenvoLibs::ConfigLoader>();
    const bool timedOut = clock->Now() - waitStarted >= static_cast<double>(Const::NetworkTimeout);
    if (!(loader && loader->IsLoaded()) && !timedOut) return;
    waiting = false;
    requested = true;
    if (timedOut && !(loader && loader->IsLoaded()))
      engine::Log::Get().Warning("remote tuning did not answer within " +
                                 std::to_string(Const::NetworkTimeout) +
                                 " s; starting with the values in place");
    if (auto* bootstrap = c.Resolve<BrenvoLibs::ServiceBootstrap>()) bootstrap->Init();
    engine->LoadScene(bootScene);
  }
};

Services::Services(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Services::~Services() = default;

void Services::LoadSceneWhenTuned(std::string_view scene) {
  Parts& p = *parts_;
  p.bootScene = std::string(scene);
  p.waiting = true;
  p.waitStarted = p.clock->Now();
  if (auto* loader = p.engine->container().Resolve<BrenvoLibs::ConfigLoader>(); loader && loader->IsIdle())
    loader->LoadRemoteConfig();
}

bool Services::SceneRequested() const {
  return parts_->requested;
}

void Services::SetTestAdView(std::weak_ptr<Brenvo::TestAdView> view) {
  parts_->ads->SetPresenter(
      std::make_shared<Brenvo::MainThreadAdPresenter>(parts_->mainThread, std::move(view)));
}

sdk::Clock& Services::clock() {
  return *parts_->clock;
}
sdk::MainThreadQueue& Services::mainThread() {
  return parts_->mainThread;
}
sdk::remote_config::RemoteConfig& Services::remoteConfig() {
  return *parts_->remoteConfig;
}
sdk::ads::AdsSdk& Services::ads() {
  return *parts_->ads;
}
sdk::analytics::Analytics& Services::analytics() {
  return *parts_->analytics;
}

std::unique_ptr<Services> SetupServices(engine::Engine& engine, const Options& options,
                                        const std::string& dataDir, std::string* error,
                                        const ServicesTuning& tuning) {
  const sdk::ads::AdsSettingsResult adsSettings = sdk::ads::ParseAdsSettings(options.adsSettings);
  if (!adsSettings.ok()) {
    *error = "bad value for --ads: " + adsSettings.error;
    return nullptr;
  }

  auto parts = std::make_unique<Services::Parts>();
  Services::Parts& p = *parts;
  p.engine = &engine;
  p.frameSeconds = tuning.frameSeconds;
  // Screenshot runs step fixed frames far faster than the wall clock: the SDKs follow the simulated time
  // there too, so that a picture shows the same ads state (a video ready or not) on every run. So does the
  // page at fixed frames, so that it plays a seed and a script tick for tick as headless does.
  if (options.headless || options.fixedStep || !options.screenshotFile.empty()) {
    auto sim = std::make_unique<sdk::SimClock>();
    p.simClock = sim.get();
    p.clock = std::move(sim);
  } else {
    p.clock = std::make_unique<sdk::RealClock>();
  }

  sdk::remote_config::RemoteConfigOptions rc;
  rc.url = options.remoteConfigUrl;
  rc.dataDir = dataDir;
  rc.timeoutSeconds = Const::NetworkTimeout;
  rc.simulatedLatencySeconds = tuning.remoteLatencySeconds;
  p.remoteConfig = std::make_unique<sdk::remote_config::RemoteConfig>(
      rc, sdk::MakeWorker("remote_config", *p.clock), p.mainThread);
  p.remoteConfig->SetDefaults(BrenvoLibs::RemoteDefaultsFromConfig());
  p.remoteConfig->SetValueCheck(BrenvoLibs::RefuseSenselessTuning);

  sdk::analytics::AnalyticsOptions an;
  an.dataDir = dataDir;
  p.analytics =
      std::make_unique<sdk::analytics::Analytics>(an, sdk::MakeWorker("analytics", *p.clock), p.mainThread);

  p.ads = std::make_unique<sdk::ads::AdsSdk>(adsSettings.settings, sdk::MakeWorker("ads", *p.clock));

  engine::Container& project = engine.container();
  project.BindInstance<sdk::MainThreadQueue>(&p.mainThread);
  project.BindInstance<sdk::remote_config::RemoteConfig>(p.remoteConfig.get());
  project.BindInstance<sdk::analytics::Analytics>(p.analytics.get());
  project.BindInstance<sdk::ads::AdsSdk>(p.ads.get());
  // The game's services on top of these are the composition root's (ProjectInstaller).

  auto owner = std::make_unique<Services>(std::move(parts));
  std::weak_ptr<Services::Parts> pump = owner->parts_;
  engine.AddPreFrameHook([pump] {
    if (auto live = pump.lock()) live->BeforeFrame();
  });
  return owner;
}

}  // namespace app
