// Native ads: a loader built for an ad unit, and the loaded ad's texts, all marked as a test ad.
#pragma once

#include "sdk/ads/ad_object.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

namespace detail {
struct SdkCore;
}

class NativeAd {
 public:
  NativeAd(std::string adUnitId, int serial);

  const std::string& AdUnitId() const { return adUnitId_; }
  bool IsTestAd() const { return true; }
  std::string Headline() const;      // "Test Ad: native ad N"
  std::string Body() const;          // says that it is a test ad
  std::string CallToAction() const;  // "Open"
  std::string Advertiser() const;    // "Twin Chop test ads"

 private:
  friend struct detail::SdkCore;
  // The SDK serves a native ad nobody holds any more as a new one.
  void Reuse(const std::string& adUnitId, int serial) {
    adUnitId_ = adUnitId;
    serial_ = serial;
  }

  std::string adUnitId_;
  int serial_;  // counts the native ads the SDK has served, from 1
};

// Loads native ads for one ad unit; each Load answers with one of the two events.
class NativeAdLoader : public AdObject {
 public:
  class Builder {
   public:
    Builder(AdsSdk& sdk, std::string adUnitId);
    // Asks for unified native ads; a loader built without it fails its loads as an invalid request.
    Builder& ForUnifiedNativeAds();
    std::unique_ptr<NativeAdLoader> Build() const;

   private:
    AdsSdk& sdk_;
    std::string adUnitId_;
    bool unified_ = false;
  };

  ~NativeAdLoader();  // its events stop

  AdEvent<const std::shared_ptr<NativeAd>&> OnNativeAdLoaded;
  AdEvent<const AdError&> OnFailedToLoad;

 private:
  NativeAdLoader(std::shared_ptr<detail::SdkCore> core, std::string adUnitId, bool unified);
};

}  // namespace sdk::ads
