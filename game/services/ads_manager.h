// The ads facade: the one object through which the game reaches advertising. It starts the ad
// service with the Android ad unit identifiers on its first frame and forwards every request; with
// no ad service attached (none set, or its object destroyed) it answers neutrally, and a rewarded
// video grants its reward at once, before ShowRewardedAd returns.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <memory>
#include <string>

namespace engine {
class SignalBus;
}
namespace sdk::ads {
class NativeAd;
}

namespace Brenvo {

class AdsBase;

class AdsManager : public engine::ComponentOf<AdsManager> {
 public:
  // Settings of the template (from the build's settings file). The iOS set is held, not read.
  std::string interstitialAdIdAndroid;
  std::string rewardAdIdAndroid;
  std::string bannerAdIdAndroid;
  std::string nativeAdIdAndroid;
  std::string interstitialAdIdIOS;
  std::string rewardAdIdIOS;
  std::string bannerAdIdIOS;
  std::string nativeAdIdIOS;
  engine::Ref<AdsBase> adsBase;  // the ad service; empty in builds without ads

  void Inject(engine::Container& container) override;
  void Start() override { Init(); }
  void OnCloned(const engine::CloneMap& map) override;

  void Init();
  void ShowInterstitial();
  void ShowRewardedAd(const std::string& productId);
  void ShowBanner();
  void HideBanner();
  bool IsShowingAds() const;
  bool RewardAdAvailable() const;
  bool NativeAdAvailable() const;
  std::shared_ptr<sdk::ads::NativeAd> GetNativeAd();

 private:
  engine::SignalBus* signalBus = nullptr;
};

}  // namespace Brenvo
