// A test banner for one ad unit: it shows itself when it loads unless hidden, and stays until
// destroyed.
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

class BannerAd {
 public:
  BannerAd(AdsSdk& sdk, std::string adUnitId, BannerSize size, BannerPosition position);
  ~BannerAd();  // destroys it
  BannerAd(const BannerAd&) = delete;
  BannerAd& operator=(const BannerAd&) = delete;

  AdEvent<> OnLoaded;
  AdEvent<const AdError&> OnFailedToLoad;
  AdEvent<> OnOpening;
  AdEvent<> OnClosed;
  AdEvent<> OnLeavingApplication;

  void Load(const AdRequest& request);
  void Show();
  void Hide();
  // Removes the banner from the screen; its events stop. Safe to repeat.
  void Destroy();

  const std::string& AdUnitId() const;
  bool IsVisible() const;  // wanted on screen (it appears once loaded)

 private:
  std::shared_ptr<detail::SdkCore> core_;
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace sdk::ads
