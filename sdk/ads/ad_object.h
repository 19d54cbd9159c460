// What every test-ad object shares: its ad unit, its state inside the SDK, loading, and the table that
// routes the SDK's events to the object's own events. The ad classes derive from it.
#pragma once

#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

class AdsSdk;
class NativeAd;
namespace detail {
struct SdkCore;
struct AdState;
}  // namespace detail

class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  void Load(const AdRequest& request);
  const std::string& AdUnitId() const;

 protected:
  // The events an ad kind raises; the ones it does not have stay null and their SDK events are dropped.
  struct Events {
    AdEvent<>* loaded = nullptr;
    AdEvent<const AdError&>* failedToLoad = nullptr;
    AdEvent<>* opening = nullptr;
    AdEvent<>* closed = nullptr;
    AdEvent<>* leavingApplication = nullptr;
    AdEvent<const AdError&>* failedToShow = nullptr;
    AdEvent<const Reward&>* earnedReward = nullptr;
    AdEvent<const std::shared_ptr<NativeAd>&>* nativeLoaded = nullptr;
  };

  AdObject(std::shared_ptr<detail::SdkCore> core, AdKind kind, std::string adUnitId);
  // Each ad class stops its events in its own destructor too (Kill(), which its Destroy() calls): its
  // events are its members and die before this runs, so the SDK's thread must be shut out of them first.
  ~AdObject();

  // Once, in the derived constructor, when the events exist.
  void Route(const Events& events);
  bool Loaded() const;  // from its load until it is shown
  void Present();       // opens the test-ad screen (full-screen kinds)
  void Kill();          // its events stop; safe to repeat

  static std::shared_ptr<detail::SdkCore> CoreOf(AdsSdk& sdk);

  std::shared_ptr<detail::SdkCore> core_;
  std::shared_ptr<detail::AdState> state_;
};

}  // namespace sdk::ads
