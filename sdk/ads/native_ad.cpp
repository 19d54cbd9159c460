// Native test ads and their loader.
#include "sdk/ads/native_ad.h"

#include "sdk/ads/ad_core.h"

namespace sdk::ads {

// Gives fixed test texts, of which only the headline varies, by serial number, and makes loaders:
// the Builder gathers the ad unit and the unified flag, and Build passes them to a loader that
// routes two events.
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
  // Uses plain new because the loader's constructor is private: the nested Builder may call it,
  // std::make_unique may not. The ad unit is copied, so one Builder can build several loaders.
  return std::unique_ptr<NativeAdLoader>(new NativeAdLoader(CoreOf(sdk_), adUnitId_, unified_));
}

NativeAdLoader::NativeAdLoader(std::shared_ptr<detail::SdkCore> core, std::string adUnitId, bool unified)
    : AdObject(std::move(core), AdKind::Native, std::move(adUnitId)) {
  state_->unifiedNative = unified;
  Route({.failedToLoad = &OnFailedToLoad, .nativeLoaded = &OnNativeAdLoaded});
}

NativeAdLoader::~NativeAdLoader() {
  Kill();
}

}  // namespace sdk::ads
