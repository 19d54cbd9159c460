// The SDK stand-ins (remote tuning, test ads, analytics) and the game's services for one run of the
// program, bound in the engine's project container, and the per-frame pumping through which the
// SDK threads reach the game: before each frame, headless runs move the simulated clock to that
// frame's time (every SDK thread delivers what falls due by then), then the main-thread hand-off
// drains; real-time runs only drain.
//
// Bound in engine.container(): sdk::MainThreadQueue, sdk::ads::AdsSdk, sdk::analytics::Analytics,
// sdk::remote_config::RemoteConfig; BrenvoLibs::AnalyticsHelper and BrenvoLibs::ConfigLoader (made
// on first need); Brenvo::AdsManager and BrenvoLibs::ServiceBootstrap (components of the one copy
// of the services template, under the project scene's "Services" object, made at once).
//
// Stand-ins to hand over:
//   - the composition root takes over the template copy and the two lazy bindings (SetupServices
//     then keeps only the SDKs, their bindings and the pump);
//   - LoadSceneWhenTuned is the boot screen's wait for programs without the Boot scene: AppManager
//     does the same (starts ConfigLoader::LoadRemoteConfig when the loader is idle, watches
//     IsLoaded, bounds the wait by Const::NetworkTimeout, then ServiceBootstrap::Init and the scene).
#pragma once

#include "app/options.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}
namespace sdk {
class Clock;
class MainThreadQueue;
}  // namespace sdk
namespace sdk::ads {
class AdsSdk;
}
namespace sdk::analytics {
class Analytics;
}
namespace sdk::remote_config {
class RemoteConfig;
}
namespace Brenvo {
class TestAdView;
}

namespace app {

// What tests may change; the program uses the defaults.
struct ServicesTuning {
  float frameSeconds = 1.0f / 60.0f;  // the headless loop's frame: the simulated clock runs to its end
  double remoteLatencySeconds = 0.2;  // simulated: when a fetch's answer falls due after its request
};

class Services {
 public:
  struct Parts;
  explicit Services(std::unique_ptr<Parts> parts);
  // The SDKs stop first (their threads end), then the hand-off and the clock. Destroy it after the
  // engine, or at least never tick the engine again once it is gone (the pump then does nothing).
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The boot screen's stand-in: starts the remote tuning fetch (if the loader is idle) and loads
  // `scene` at the end of the first frame by which the loader has loaded, or by which
  // Const::NetworkTimeout seconds of the services' clock have passed, whichever comes first;
  // ServiceBootstrap::Init runs in that same step. Call once, before the first frame.
  void LoadSceneWhenTuned(std::string_view scene);
  bool SceneRequested() const;  // the wait has ended and the scene was asked for

  // The game's test-ad screen instead of the SDK's built-in headless viewer (which follows the
  // `viewer` setting of --ads).
  void SetTestAdView(std::weak_ptr<Brenvo::TestAdView> view);

  sdk::Clock& clock();
  sdk::MainThreadQueue& mainThread();
  sdk::remote_config::RemoteConfig& remoteConfig();
  sdk::ads::AdsSdk& ads();
  sdk::analytics::Analytics& analytics();

 private:
  friend std::unique_ptr<Services> SetupServices(engine::Engine&, const Options&, const std::string&,
                                                 std::string*, const ServicesTuning&);
  std::shared_ptr<Parts> parts_;  // shared with the engine's pre-frame hook, which watches it weakly
};

// Creates the SDKs (on the simulated clock when options.headless) with the data folder `dataDir`,
// registers the Config defaults with the remote tuning service, binds everything in
// engine.container() and adds the pre-frame hook. Call after the signals are declared and the
// platform services and the run log are bound, before the first frame. On bad input: null and a
// one-line `error`; nothing stored is touched.
std::unique_ptr<Services> SetupServices(engine::Engine& engine, const Options& options,
                                        const std::string& dataDir, std::string* error,
                                        const ServicesTuning& tuning = {});

}  // namespace app
