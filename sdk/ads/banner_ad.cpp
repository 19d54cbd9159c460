// The test banner.
#include "sdk/ads/banner_ad.h"

#include "sdk/ads/ad_core.h"

namespace sdk::ads {

// Keeps a banner's size, position and wanted visibility in state_, which it hands to the SDK core;
// Show, Hide and Destroy change that state first, then call UpdateBanner so the core acts on it.
BannerAd::BannerAd(AdsSdk& sdk, std::string adUnitId, BannerSize size, BannerPosition position)
    : AdObject(CoreOf(sdk), AdKind::Banner, std::move(adUnitId)) {
  state_->size = size;
  state_->position = position;
  Route({.loaded = &OnLoaded,
         .failedToLoad = &OnFailedToLoad,
         .opening = &OnOpening,
         .closed = &OnClosed,
         .leavingApplication = &OnLeavingApplication});
}

BannerAd::~BannerAd() {
  Destroy();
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
    // An ad no longer alive ends here, so a repeated Destroy does not reach UpdateBanner again.
    if (!state_->alive) return;
  }
  Kill();
  core_->UpdateBanner(state_);  // takes it off the screen
}

bool BannerAd::IsVisible() const {
  std::lock_guard lock(state_->mutex);
  return state_->visible;
}

}  // namespace sdk::ads
