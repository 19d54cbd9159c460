// A full-screen test ad between screens: load, ask whether loaded, show once, destroy.
#pragma once

#include "sdk/ads/ad_object.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

class InterstitialAd : public AdObject {
 public:
  InterstitialAd(AdsSdk& sdk, std::string adUnitId);
  ~InterstitialAd();  // Destroy(): its events stop

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<> OnClosed;
  AdEvent<> OnLeavingApplication;

  // True from its load until it is shown.
  bool IsLoaded() const;
  // Opens the test-ad screen; an ad that has not loaded shows nothing (one warning line).
  void Show();
  // Its events stop; safe to repeat.
  void Destroy();
};

}  // namespace sdk::ads
