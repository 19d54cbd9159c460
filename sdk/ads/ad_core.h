// Inside the test-ads SDK: the state shared by the SDK's thread and the ad objects. Not for the game.
#pragma once

#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_types.h"
#include "sdk/ads/ads_settings.h"
#include "sdk/ads/native_ad.h"
#include "sdk/dispatch/scheduler.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace sdk::ads::detail {

enum class EventType {
  Loaded,
  FailedToLoad,
  Opening,
  Closed,
  LeavingApplication,
  FailedToShow,
  EarnedReward,
  NativeLoaded
};

struct EventData {
  EventType type;
  AdError error;
  Reward reward;
  std::shared_ptr<NativeAd> nativeAd;
};

// One ad object's state. Its events go through `deliver` under `gate`, so that once the object is
// destroyed (alive false) no handler runs or is still running; the gate is recursive because a
// handler may destroy its own ad.
struct AdState {
  AdState(AdKind k, std::string id) : kind(k), adUnitId(std::move(id)) {}

  const AdKind kind;
  const std::string adUnitId;

  std::recursive_mutex gate;
  bool alive = true;
  // Shared, so that a delivery holds it without copying the routing (a handler may clear it).
  std::shared_ptr<const std::function<void(const EventData&)>> deliver;

  mutable std::mutex mutex;
  bool loaded = false;
  bool visible = true;        // banners: wanted on screen
  bool unifiedNative = true;  // native loaders: asked for unified native ads
  BannerSize size = BannerSize::Standard;
  BannerPosition position = BannerPosition::Bottom;

  void Kill() {
    std::lock_guard lock(gate);
    alive = false;
    deliver = nullptr;
  }
};

struct SdkCore : std::enable_shared_from_this<SdkCore> {
  explicit SdkCore(AdsSettings s);

  // Runs `job` on the SDK's thread after `delay` seconds; dropped once the SDK has stopped.
  void Post(double delay, Job job);
  // SDK's thread: raises one event of `ad` unless it was destroyed.
  static void Deliver(const std::shared_ptr<AdState>& ad, const EventData& event);

  std::shared_ptr<AdState> NewAd(AdKind kind, std::string adUnitId);
  void Load(const std::shared_ptr<AdState>& ad);
  void Show(const std::shared_ptr<AdState>& ad);
  void UpdateBanner(const std::shared_ptr<AdState>& ad);
  std::shared_ptr<AdPresenter> Presenter();

  const AdsSettings settings;

  std::mutex mutex;
  Scheduler* scheduler = nullptr;  // null once the SDK has stopped
  std::shared_ptr<AdPresenter> presenter;
  std::shared_ptr<AdPresenter> headless;
  std::mt19937_64 random;
  std::array<int, 4> loadsByKind{};  // load attempts per AdKind, for fail_first
  int nativeServed = 0;
  // Loads waiting for their latency, in the order asked: every load waits the same time, so they
  // complete in this order, and the task posted for each needs no copy of the ad's state.
  std::vector<std::shared_ptr<AdState>> pendingLoads;
  // Native ads served earlier and dropped by everyone since: served again (with their new serial)
  // instead of new ones, so that a steady native cycle takes nothing from the heap.
  static constexpr std::size_t kSpareNativeAds = 4;
  std::vector<std::shared_ptr<NativeAd>> nativeAds;

 private:
  void CompleteNextLoad();
  void CompleteLoad(const std::shared_ptr<AdState>& ad);
  std::shared_ptr<NativeAd> ServeNative(const std::string& adUnitId, int serial);
  void Present(const std::shared_ptr<AdState>& ad, bool wasLoaded);
};

// The viewer that follows the `viewer` setting on the SDK's own clock, so that headless runs repeat.
std::shared_ptr<AdPresenter> MakeHeadlessPresenter(SdkCore& core, Viewer viewer);

}  // namespace sdk::ads::detail
