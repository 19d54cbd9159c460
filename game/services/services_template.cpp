// The services template.
#include "game/services/services_template.h"

#include "engine/engine.h"
#include "game/services/ads_base.h"
#include "game/services/ads_manager.h"
#include "game/services/service_bootstrap.h"

namespace Brenvo {

// Builds one object that carries the ad service, the facade and the bootstrap, and fills the
// facade with the ad unit identifiers of both platforms. Nothing is started here: the components
// get their other collaborators by injection, and the bootstrap waits for its Init.
engine::GameObject& BuildServicesTemplate(engine::Engine& engine,
                                          const sdk::settings::GameSettings& settings) {
  engine::GameObject& modules = engine.assets().CreateObject("Modules");
  AdsBase& ads = modules.AddComponent<AdsBase>();
  AdsManager& facade = modules.AddComponent<AdsManager>();
  facade.interstitialAdIdAndroid = settings.androidAds.interstitial;
  facade.rewardAdIdAndroid = settings.androidAds.rewarded;
  facade.bannerAdIdAndroid = settings.androidAds.banner;
  facade.nativeAdIdAndroid = settings.androidAds.native;
  facade.interstitialAdIdIOS = settings.iosAds.interstitial;
  facade.rewardAdIdIOS = settings.iosAds.rewarded;
  facade.bannerAdIdIOS = settings.iosAds.banner;
  facade.nativeAdIdIOS = settings.iosAds.native;
  facade.adsBase = &ads;
  // Needs no settings: its logger and service come through Inject.
  modules.AddComponent<BrenvoLibs::ServiceBootstrap>();
  return modules;
}

}  // namespace Brenvo
