// A rewarded test video: it earns its reward when the countdown ends; closing early earns nothing.
#pragma once

#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

class AdsSdk;
namespace detail {
struct SdkCore;
struct AdState;
}  // namespace detail

class RewardedVideo {
 public:
  static constexpr const char* kRewardType = "test_reward";
  static constexpr double kRewardAmount = 1.0;

  RewardedVideo(AdsSdk& sdk, std::string adUnitId);
  ~RewardedVideo();  // its events stop
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<const AdError&> OnFailedToShow;
  AdEvent<const Reward&> OnEarnedReward;
  AdEvent<> OnClosed;

  void Load(const AdRequest& request);
  // True from its load until it is shown.
  bool IsLoaded() const;
  // Opens the test-ad screen; a video that has not loaded fails to show.
  void Show();

  const std::string& AdUnitId() const;

 private:
  std::shared_ptr<detail::SdkCore> core_;
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace sdk::ads
