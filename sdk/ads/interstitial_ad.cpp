// The test interstitial.
#include "sdk/ads/interstitial_ad.h"

namespace sdk::ads {

// Ties a full-screen ad's five events to the AdObject base, which does the loaded check, the
// presenting and the killing; the destructor goes through Destroy, so both endings are the same.
InterstitialAd::InterstitialAd(AdsSdk& sdk, std::string adUnitId)
    : AdObject(CoreOf(sdk), AdKind::Interstitial, std::move(adUnitId)) {
  Route({.loaded = &OnLoaded,
         .failedToLoad = &OnFailedToLoad,
         .opening = &OnOpening,
         .closed = &OnClosed,
         .leavingApplication = &OnLeavingApplication});
}

InterstitialAd::~InterstitialAd() {
  Destroy();
}

bool InterstitialAd::IsLoaded() const {
  return Loaded();
}

void InterstitialAd::Show() {
  Present();
}

void InterstitialAd::Destroy() {
  Kill();
}

}  // namespace sdk::ads
