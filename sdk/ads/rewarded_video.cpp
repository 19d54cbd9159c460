// The rewarded test video.
#include "sdk/ads/rewarded_video.h"

namespace sdk::ads {

// Ties a video's six events, among them a failed show and the earned reward, to the AdObject base,
// which does the loading check and presenting; the destructor calls Kill directly.
RewardedVideo::RewardedVideo(AdsSdk& sdk, std::string adUnitId)
    : AdObject(CoreOf(sdk), AdKind::Rewarded, std::move(adUnitId)) {
  Route({.loaded = &OnLoaded,
         .failedToLoad = &OnFailedToLoad,
         .opening = &OnOpening,
         .closed = &OnClosed,
         .failedToShow = &OnFailedToShow,
         .earnedReward = &OnEarnedReward});
}

RewardedVideo::~RewardedVideo() {
  Kill();
}

bool RewardedVideo::IsLoaded() const {
  return Loaded();
}

void RewardedVideo::Show() {
  Present();
}

}  // namespace sdk::ads
