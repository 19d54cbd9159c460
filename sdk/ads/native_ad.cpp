// Native test ads and their loader.
#include "sdk/ads/native_ad.h"

#include "sdk/ads/ad_core.h"
#include "sdk/ads/ads_sdk.h"

namespace sdk::ads {

using detail::EventType;

NativeAd::NativeAd(std::string adUnitId, int serial) : adUnitId_(std::move(adUnitId)), serial_(serial) {}

std::string NativeAd::Headline() const {
  return "Test Ad: native ad " + std::to_string(serial_);
}
std::string NativeAd::Body() const {
  return "This is a test ad; it pays nothing and links nowhere.";
}
std::string NativeAd::CallToAction() const {
  return "Open";
}
std::string NativeAd::Advertiser() const {
  return "Twin Chop test ads";
}

NativeAdLoader::Builder::Builder(AdsSdk& sdk, std::string adUnitId)
    : sdk_(sdk), adUnitId_(std::move(adUnitId)) {}

NativeAdLoader::Builder& NativeAdLoader::Builder::ForUnifiedNativeAds() {
  unified_ = true;
  return *this;
}

std::unique_ptr<NativeAdLoader> NativeAdLoader::Builder::Build() const {
  return std::unique_ptr<NativeAdLoader>(new NativeAdLoader(sdk_.core_, adUnitId_, unified_));
}

NativeAdLoader::NativeAdLoader(std::shared_ptr<detail::SdkCore> core, std::string adUnitId, bool unified)
    : core_(std::move(core)), state_(core_->NewAd(AdKind::Native, std::move(adUnitId))) {
  state_->unifiedNative = unified;
  state_->deliver = [this, &alive = state_->alive](const detail::EventData& e) {
    switch (e.type) {
      case EventType::NativeLoaded:
        OnNativeAdLoaded.Raise(alive, e.nativeAd);
        break;
      case EventType::FailedToLoad:
        OnFailedToLoad.Raise(alive, e.error);
        break;
      default:
        break;
    }
  };
}

NativeAdLoader::~NativeAdLoader() {
  state_->Kill();
}

void NativeAdLoader::Load(const AdRequest& request) {
  (void)request;  // every ad of this SDK is a test ad
  core_->Load(state_);
}

const std::string& NativeAdLoader::AdUnitId() const {
  return state_->adUnitId;
}

}  // namespace sdk::ads
