// A full-screen test ad between screens: load, ask whether loaded, show once, destroy.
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

class InterstitialAd {
 public:
  InterstitialAd(AdsSdk& sdk, std::string adUnitId);
  ~InterstitialAd();  // destroys it
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<> OnClosed;
  AdEvent<> OnLeavingApplication;

  void Load(const AdRequest& request);
  // True from its load until it is shown.
  bool IsLoaded() const;
  // Opens the test-ad screen; an ad that has not loaded shows nothing (one warning line).
  void Show();
  // Its events stop; safe to repeat.
  void Destroy();

  const std::string& AdUnitId() const;

 private:
  std::shared_ptr<detail::SdkCore> core_;
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace sdk::ads
