// The rewarded test video.
#include "sdk/ads/rewarded_video.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/ads_sdk.h"

namespace sdk::ads {

using detail::EventType;

RewardedVideo::RewardedVideo(AdsSdk& sdk, std::string adUnitId)
    : core_(sdk.core_), state_(core_->NewAd(AdKind::Rewarded, std::move(adUnitId))) {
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
      case EventType::FailedToShow:
        OnFailedToShow.Raise(alive, e.error);
        break;
      case EventType::EarnedReward:
        OnEarnedReward.Raise(alive, e.reward);
        break;
      case EventType::Closed:
        OnClosed.Raise(alive);
        break;
      default:
        break;
    }
  };
}

RewardedVideo::~RewardedVideo() {
  state_->Kill();
}

void RewardedVideo::Load(const AdRequest& request) {
  (void)request;  // every ad of this SDK is a test ad
  core_->Load(state_);
}

bool RewardedVideo::IsLoaded() const {
  std::lock_guard lock(state_->mutex);
  return state_->loaded;
}

void RewardedVideo::Show() {
  core_->Show(state_);
}

const std::string& RewardedVideo::AdUnitId() const {
  return state_->adUnitId;
}

}  // namespace sdk::ads
