// How the test-ads SDK behaves, read from a settings text such as
// "fill=1,latency=0.5,fail_first=2,offline=0,viewer=watch,duration=5" (the --ads option).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk::ads {

// What the built-in headless viewer does with a full-screen ad.
enum class Viewer {
  Watch,       // watches the countdown to the end, then closes (a rewarded video earns its reward)
  CloseEarly,  // closes halfway through the countdown: no reward
  FailShow,    // the ad fails to show
};

// In which order a watched rewarded video reports its two outcome events.
enum class RewardOrder {
  EarnFirst,   // the reward at the end of the countdown, then the close
  CloseFirst,  // the close, then the reward (as some ad networks report it)
};

struct AdsSettings {
  double fill = 1.0;     // chance in [0, 1] that a load that is not forced to fail gets an ad
  double latency = 0.5;  // seconds from a load (or the initialisation) to its answer
  int failFirst = 0;     // the first N loads of each ad kind fail
  bool offline = false;  // every load fails with a network error
  Viewer viewer = Viewer::Watch;
  double duration = 5.0;  // seconds of the test ad's countdown
  RewardOrder rewardOrder = RewardOrder::EarnFirst;
  std::uint64_t seed = 1;  // of the fill draws, so that runs repeat
};

struct AdsSettingsResult {
  AdsSettings settings;
  std::string error;  // one line naming the bad item; empty when the text was read
  bool ok() const { return error.empty(); }
};

// Strict: comma-separated key=value items, each key at most once; an unknown key or a bad value is
// an error (the settings then hold the defaults). The empty text gives the defaults.
AdsSettingsResult ParseAdsSettings(std::string_view text);

std::string_view ViewerName(Viewer viewer);

}  // namespace sdk::ads
