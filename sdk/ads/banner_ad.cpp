// The test banner.
#include "sdk/ads/banner_ad.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/ads_sdk.h"

namespace sdk::ads {

using detail::EventType;

BannerAd::BannerAd(AdsSdk& sdk, std::string adUnitId, BannerSize size, BannerPosition position)
    : core_(sdk.core_), state_(core_->NewAd(AdKind::Banner, std::move(adUnitId))) {
  state_->size = size;
  state_->position = position;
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

BannerAd::~BannerAd() {
  Destroy();
}

void BannerAd::Load(const AdRequest& request) {
  (void)request;  // test devices change nothing here: every ad of this SDK is a test ad
  core_->Load(state_);
}

void BannerAd::Show() {
  {
    std::lock_guard lock(state_->mutex);
    state_->visible = true;
  }
  core_->UpdateBanner(state_);
}

void BannerAd::Hide() {
  {
    std::lock_guard lock(state_->mutex);
    state_->visible = false;
  }
  core_->UpdateBanner(state_);
}

void BannerAd::Destroy() {
  {
    std::lock_guard gate(state_->gate);
    if (!state_->alive) return;
  }
  state_->Kill();
  core_->UpdateBanner(state_);  // takes it off the screen
}

const std::string& BannerAd::AdUnitId() const {
  return state_->adUnitId;
}

bool BannerAd::IsVisible() const {
  std::lock_guard lock(state_->mutex);
  return state_->visible;
}

}  // namespace sdk::ads
