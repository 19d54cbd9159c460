// The test interstitial.
#include "sdk/ads/interstitial_ad.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/ads_sdk.h"

namespace sdk::ads {

using detail::EventType;

InterstitialAd::InterstitialAd(AdsSdk& sdk, std::string adUnitId)
    : core_(sdk.core_), state_(core_->NewAd(AdKind::Interstitial, std::move(adUnitId))) {
  state_->deliver = [this, &alive = state_->alive](const detail::EventData& e) {
    switch (e.type) {
      case EventType::Loaded:
        OnLoaded.Raise(alive);
        break;
      case EventType::FailedToLoad:
        OnFailedToLoad.Raise(alive, e.error);
        break;
      case EventType::Opening:
        OnOpening.Raise(alive);
        break;
      case EventType::Closed:
        OnClosed.Raise(alive);
        break;
      case EventType::LeavingApplication:
        OnLeavingApplication.Raise(alive);
        break;
      default:
        break;
    }
  };
}

InterstitialAd::~InterstitialAd() {
  Destroy();
}

void InterstitialAd::Load(const AdRequest& request) {
  (void)request;  // every ad of this SDK is a test ad
  core_->Load(state_);
}

bool InterstitialAd::IsLoaded() const {
  std::lock_guard lock(state_->mutex);
  return state_->loaded;
}

void InterstitialAd::Show() {
  core_->Show(state_);
}

void InterstitialAd::Destroy() {
  state_->Kill();
}

const std::string& InterstitialAd::AdUnitId() const {
  return state_->adUnitId;
}

}  // namespace sdk::ads
