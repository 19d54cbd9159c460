// The test-ads SDK: its thread's shared state, the load decisions and showing through the presenter.
#include "sdk/ads/ads_sdk.h"

#include "engine/core/log.h"
#include "sdk/ads/ad_core.h"

#include <atomic>
#include <cstdio>
#include <optional>

namespace sdk::ads {

const char* AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
    case AdKind::Native:
      return "native";
  }
  return "?";
}

namespace {

using detail::EventData;
using detail::EventType;

// In [0, 1), from the generator's raw bits: the same on every standard library.
double Uniform(std::mt19937_64& random) {
  // The shift leaves 53 bits, which a double holds exactly. The largest result is 1 - 2^-53, so a
  // draw never reaches 1 and fill=1 cannot fail by chance.
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

}  // namespace

namespace detail {

SdkCore::SdkCore(AdsSettings s) : settings(s), random(s.seed) {
  // The core is still being built here, so the presenter may only store the reference, not call
  // through it.
  headless = MakeHeadlessPresenter(*this, settings.viewer);
  pendingLoads.reserve(16);
  // The capacity is also the limit of the pool: ServeNative adds new ads to it only while there is
  // room without growing.
  nativeAds.reserve(kSpareNativeAds * 2);
  for (std::size_t i = 0; i < kSpareNativeAds; ++i) {
    std::string unit;
    unit.reserve(64);  // an ad unit id fits without growing
    nativeAds.push_back(std::shared_ptr<NativeAd>(new NativeAd(std::move(unit), 0)));
  }
}

void SdkCore::Post(double delay, Job job) {
  // The lock covers both the test and the call, so ~AdsSdk cannot take the scheduler away between
  // them. After that, jobs are dropped silently.
  std::lock_guard lock(mutex);
  if (scheduler) scheduler->PostAfter(delay, std::move(job));
}

void SdkCore::Deliver(const std::shared_ptr<AdState>& ad, const EventData& event) {
  // The gate stays held while the handlers run, not just for the test, so that the ad's events are
  // not torn down by another thread in the middle of a delivery.
  std::lock_guard gate(ad->gate);
  if (!ad->alive || !ad->deliver) return;
  // Held: a handler that destroys the ad clears `deliver` while this call is still running.
  const auto deliver = ad->deliver;
  (*deliver)(event);
}

std::shared_ptr<AdState> SdkCore::NewAd(AdKind kind, std::string adUnitId) {
  return std::make_shared<AdState>(kind, std::move(adUnitId));
}

std::shared_ptr<AdPresenter> SdkCore::Presenter() {
  std::lock_guard lock(mutex);
  // Returns an owning copy, so SetPresenter on another thread cannot destroy a presenter that is
  // being called.
  return presenter ? presenter : headless;
}

void SdkCore::Load(const std::shared_ptr<AdState>& ad) {
  {
    std::lock_guard lock(ad->mutex);
    ad->loaded = false;  // a new load replaces the ad it held
  }
  std::lock_guard lock(mutex);
  if (!scheduler) return;  // stopped: the load is dropped, as every task is
  // Queued and posted under one lock, so the queue and the tasks keep the same order. Each load
  // has one task and all wait the same latency, so each task can simply take the front of the
  // queue.
  pendingLoads.push_back(ad);
  // Only the core: the task runs on the SDK's thread, which the SDK stops before the core can go.
  scheduler->PostAfter(settings.latency, [this] { CompleteNextLoad(); });
}

void SdkCore::CompleteNextLoad() {
  std::shared_ptr<AdState> ad;
  {
    std::lock_guard lock(mutex);
    if (pendingLoads.empty()) return;
    ad = std::move(pendingLoads.front());
    pendingLoads.erase(pendingLoads.begin());
  }
  // Called with the mutex released, because CompleteLoad takes it again and runs handlers that may
  // start another load.
  CompleteLoad(ad);
}

std::shared_ptr<NativeAd> SdkCore::ServeNative(const std::string& adUnitId, int serial) {
  std::lock_guard lock(mutex);
  for (std::shared_ptr<NativeAd>& spare : nativeAds) {
    if (spare.use_count() == 1) {  // held here alone: nobody can take it meanwhile
      // The count is read relaxed: this orders the last holder's reads of the ad before the rewrite.
      std::atomic_thread_fence(std::memory_order_acquire);
      spare->Reuse(adUnitId, serial);
      return spare;
    }
  }
  // Every pooled ad is in use. The new one joins the pool if there is room; otherwise it lives
  // only as long as its users hold it.
  auto served = std::shared_ptr<NativeAd>(new NativeAd(adUnitId, serial));
  if (nativeAds.size() < nativeAds.capacity()) nativeAds.push_back(served);
  return served;
}

void SdkCore::CompleteLoad(const std::shared_ptr<AdState>& ad) {
  {
    std::lock_guard gate(ad->gate);
    // An ad destroyed while waiting is neither counted as an attempt nor given a fill draw.
    if (!ad->alive) return;
  }
  std::optional<AdError> error;
  int serial = 0;
  {
    std::lock_guard lock(mutex);
    // Counted before the tests below, so a load that fails for an empty id or for being offline
    // also uses up one of the forced failures. With failFirst=2, attempts 1 and 2 of a kind fail
    // and attempt 3 goes on to the draw.
    const int attempt = ++loadsByKind[static_cast<std::size_t>(ad->kind)];
    if (ad->adUnitId.empty()) {
      error = AdError{AdErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty"};
    } else if (ad->kind == AdKind::Native && !ad->unifiedNative) {
      error = AdError{AdErrorCode::InvalidRequest, "Invalid request: the loader asks for no ad format"};
    } else if (settings.offline) {
      error = AdError{AdErrorCode::Network, "Network error: the test-ads SDK is offline"};
    } else if (attempt <= settings.failFirst) {
      error = AdError{AdErrorCode::Internal, "Internal error: forced failure " + std::to_string(attempt) +
                                                 " of " + std::to_string(settings.failFirst)};
    } else if (Uniform(random) >= settings.fill) {
      // The draw is the last test, so loads refused earlier take no number from the generator. A
      // draw of 0.7 fails with fill=0.6 and passes with fill=0.8.
      error = AdError{AdErrorCode::NoFill, "No fill"};
    } else if (ad->kind == AdKind::Native) {
      // Only filled native loads take a serial, so the numbers run 1, 2, 3 without gaps.
      serial = ++nativeServed;
    }
  }
  if (error) {
    Deliver(ad, {EventType::FailedToLoad, *error, {}, nullptr});
    return;
  }
  if (ad->kind == AdKind::Native) {
    // The native ad travels with the event and `loaded` stays false. If no handler keeps the
    // pointer, the pooled ad becomes free for reuse.
    Deliver(ad, {EventType::NativeLoaded, {}, {}, ServeNative(ad->adUnitId, serial)});
    return;
  }
  {
    std::lock_guard lock(ad->mutex);
    // Set before the event goes out, so a Loaded handler may show the ad straight away.
    ad->loaded = true;
  }
  Deliver(ad, {EventType::Loaded, {}, {}, nullptr});
  if (ad->kind == AdKind::Banner) UpdateBanner(ad);
}

void SdkCore::Show(const std::shared_ptr<AdState>& ad) {
  bool wasLoaded = false;
  {
    std::lock_guard lock(ad->mutex);
    // Read and cleared under one lock: of two quick calls only the first sees true. The answer
    // travels with the task, so a load started meanwhile does not change it.
    wasLoaded = ad->loaded;
    ad->loaded = false;  // an ad is shown once
  }
  Post(0.0, [self = shared_from_this(), ad, wasLoaded] { self->Present(ad, wasLoaded); });
}

void SdkCore::Present(const std::shared_ptr<AdState>& ad, bool wasLoaded) {
  {
    std::lock_guard gate(ad->gate);
    if (!ad->alive) return;
  }
  const bool rewarded = ad->kind == AdKind::Rewarded;
  auto failToShow = [&](AdError error) {
    if (rewarded) {
      Deliver(ad, {EventType::FailedToShow, std::move(error), {}, nullptr});
    } else {
      engine::Log::Get().Warning("test ads: interstitial " + ad->adUnitId + " not shown: " + error.message);
    }
  };
  if (!wasLoaded) {
    failToShow({AdErrorCode::NotReady, "The ad has not loaded"});
    return;
  }
  auto screen = std::make_shared<AdScreen>(weak_from_this(), ad, ad->kind);
  // No lock is held here, so the presenter may call back into the SDK.
  if (!Presenter()->Present(ad->kind, settings.duration, screen)) {
    failToShow({AdErrorCode::Internal, "The test-ad viewer could not show the ad"});
    return;
  }
  // Still ahead of any report from the screen, even one made inside Present: reports are posted as
  // tasks, and this task has not ended yet.
  Deliver(ad, {EventType::Opening, {}, {}, nullptr});
}

void SdkCore::UpdateBanner(const std::shared_ptr<AdState>& ad) {
  Post(0.0, [self = shared_from_this(), ad] {
    bool show = false;
    {
      std::lock_guard gate(ad->gate);
      std::lock_guard lock(ad->mutex);
      // Read when the task runs, not when it was posted, so a banner hidden or destroyed in the
      // meantime is not shown.
      show = ad->alive && ad->loaded && ad->visible;
    }
    const std::shared_ptr<AdPresenter> shown = self->Presenter();
    if (show) {
      shown->ShowBanner(ad->adUnitId, ad->size, ad->position,
                        std::make_shared<AdScreen>(self->weak_from_this(), ad, AdKind::Banner));
    } else {
      // Also reached for a banner that was never shown, so a presenter has to accept that.
      shown->HideBanner(ad->adUnitId);
    }
  });
}

}  // namespace detail
AdsSdk::AdsSdk(AdsSettings settings, std::unique_ptr<Scheduler> scheduler)
    : scheduler_(std::move(scheduler)), core_(std::make_shared<detail::SdkCore>(settings)) {
  std::lock_guard lock(core_->mutex);
  core_->scheduler = scheduler_.get();
}

AdsSdk::~AdsSdk() {
  {
    // Ad objects share the core and may outlive the SDK, so the pointer is cleared first. The lock
    // must be released before the join below: a running task may be waiting for it.
    std::lock_guard lock(core_->mutex);
    core_->scheduler = nullptr;
  }
  scheduler_.reset();  // joins the thread; tasks not yet run are dropped
}

void AdsSdk::Initialize(std::function<void(const InitStatus&)> onComplete) {
  const AdsSettings& s = core_->settings;
  char description[160];
  // Longer text is cut to fit the buffer. ViewerName gives a string_view, which %s cannot take,
  // hence the temporary string; it lives until the call ends.
  std::snprintf(description, sizeof description,
                "test ads ready: fill=%g latency=%g fail_first=%d offline=%d viewer=%s duration=%g", s.fill,
                s.latency, s.failFirst, s.offline ? 1 : 0, std::string(ViewerName(s.viewer)).c_str(),
                s.duration);
  InitStatus status{true, description};
  core_->Post(s.latency, [onComplete = std::move(onComplete), status] {
    if (onComplete) onComplete(status);
  });
}

void AdsSdk::SetPresenter(std::shared_ptr<AdPresenter> presenter) {
  std::lock_guard lock(core_->mutex);
  // Used from the next showing or banner update on; what is already on the screen is not moved
  // over.
  core_->presenter = std::move(presenter);
}

const AdsSettings& AdsSdk::Settings() const {
  return core_->settings;
}
}  // namespace sdk::ads
