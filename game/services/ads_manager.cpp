// The ads facade: forwards to the ad service, or falls back when there is none.
#include "game/services/ads_manager.h"

#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/signals/signal_bus.h"
#include "game/core/signals.h"
#include "game/services/ads_base.h"
#include "sdk/ads/native_ad.h"

namespace Brenvo {

// Each request looks the ad service up afresh through its reference and then forwards or falls
// back, so a service that goes away between two calls changes the answer with no state to update
// here.
void AdsManager::Inject(engine::Container&) {
  signalBus = &engine().signals();
}

// Passes the copied reference through the clone map, so that the copy can follow an ad service
// that was cloned along with it.
void AdsManager::OnCloned(const engine::CloneMap& map) {
  adsBase = map.MapComponent(adsBase.get());
}

void AdsManager::Init() {
  if (AdsBase* ads = adsBase.get())
    ads->Init(interstitialAdIdAndroid, rewardAdIdAndroid, bannerAdIdAndroid, nativeAdIdAndroid);
}

void AdsManager::ShowInterstitial() {
  if (AdsBase* ads = adsBase.get())
    ads->ShowInterstitial();
  else
    engine::Log::Get().Info("gg: ShowInterstitial Editor");
}

void AdsManager::ShowRewardedAd(const std::string& productId) {
  if (AdsBase* ads = adsBase.get()) {
    ads->ShowRewardedAd(productId);
    return;
  }
  engine::Log::Get().Info("gg: ShowRewardedAd Editor");
  if (!signalBus) signalBus = &engine().signals();  // made without injection (a bare test object)
  // With no video to wait for, the reward goes out from inside this call, so a caller must have
  // its own state ready before it asks.
  signalBus->Fire(Signals::RewardItem(productId));
}

void AdsManager::ShowBanner() {
  if (AdsBase* ads = adsBase.get())
    ads->ShowBanner();
  else
    engine::Log::Get().Info("gg: Show Banner in Editor");
}

void AdsManager::HideBanner() {
  if (AdsBase* ads = adsBase.get())
    ads->HideBanner();
  else
    engine::Log::Get().Info("gg: Hide Banner");
}

bool AdsManager::IsShowingAds() const {
  const AdsBase* ads = adsBase.get();
  return ads && ads->IsShowingAds;
}

// False without a service, although ShowRewardedAd would then still grant the reward: a caller
// that tests this first does not reach that fallback.
bool AdsManager::RewardAdAvailable() const {
  const AdsBase* ads = adsBase.get();
  return ads && ads->RewardAdAvailable();
}

bool AdsManager::NativeAdAvailable() const {
  const AdsBase* ads = adsBase.get();
  return ads && ads->NativeAdAvailable();
}

std::shared_ptr<sdk::ads::NativeAd> AdsManager::GetNativeAd() {
  AdsBase* ads = adsBase.get();
  return ads ? ads->GetNativeAd() : nullptr;
}

}  // namespace Brenvo
