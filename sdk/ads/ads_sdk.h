// The test-ads SDK: initialisation, then banners, interstitials, rewarded videos and native ads
// whose fill, latency and failures follow AdsSettings. Every event (and the initialisation
// callback) is delivered on the SDK's own thread; the game hands them to its main thread itself.
//
// Loads are decided in the order they fall due: a load fails when its ad unit id is empty
// (invalid request), when the SDK is offline (network error), when it is among the first
// `failFirst` loads of its ad kind (internal error), or, with chance 1 - fill, for want of an ad
// (no fill); fill draws come from a generator seeded by the settings, so a run repeats.
#pragma once

#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_types.h"
#include "sdk/ads/ads_settings.h"
#include "sdk/dispatch/scheduler.h"

#include <functional>
#include <memory>

namespace sdk::ads {

namespace detail {
struct SdkCore;
}

class AdsSdk {
 public:
  AdsSdk(AdsSettings settings, std::unique_ptr<Scheduler> scheduler);
  // Stops the SDK's thread; events not yet delivered are dropped, and ad objects that outlive the
  // SDK do nothing more.
  ~AdsSdk();
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  // `onComplete` runs on the SDK's thread `latency` seconds later (also when offline).
  void Initialize(std::function<void(const InitStatus&)> onComplete);
  // The game's UI; null gives back the built-in headless viewer. Any thread.
  void SetPresenter(std::shared_ptr<AdPresenter> presenter);

  const AdsSettings& Settings() const;
  Scheduler& GetScheduler() { return *scheduler_; }
  // True on the thread that delivers the SDK's events.
  bool IsSdkThread() const { return scheduler_->IsCurrent(); }

 private:
  friend class AdObject;

  std::unique_ptr<Scheduler> scheduler_;
  std::shared_ptr<detail::SdkCore> core_;
};

}  // namespace sdk::ads
