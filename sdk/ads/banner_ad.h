// A test banner for one ad unit: it shows itself when it loads unless hidden, and stays until
// destroyed.
#pragma once

#include "sdk/ads/ad_object.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

class BannerAd : public AdObject {
 public:
  BannerAd(AdsSdk& sdk, std::string adUnitId, BannerSize size, BannerPosition position);
  ~BannerAd();  // Destroy(): off the screen, its events stop

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<> OnClosed;
  AdEvent<> OnLeavingApplication;

  void Show();
  void Hide();
  // Removes the banner from the screen; its events stop. Safe to repeat.
  void Destroy();

  bool IsVisible() const;  // wanted on screen (it appears once loaded)
};

}  // namespace sdk::ads
