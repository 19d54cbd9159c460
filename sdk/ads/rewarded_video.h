// A rewarded test video: it earns its reward when the countdown ends; closing early earns nothing.
#pragma once

#include "sdk/ads/ad_object.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

class RewardedVideo : public AdObject {
 public:
  static constexpr const char* kRewardType = "test_reward";
  static constexpr double kRewardAmount = 1.0;

  RewardedVideo(AdsSdk& sdk, std::string adUnitId);
  ~RewardedVideo();  // its events stop

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<const AdError&> OnFailedToShow;
  AdEvent<const Reward&> OnEarnedReward;
  AdEvent<> OnClosed;

  // True from its load until it is shown.
  bool IsLoaded() const;
  // Opens the test-ad screen; a video that has not loaded fails to show.
  void Show();
};

}  // namespace sdk::ads
