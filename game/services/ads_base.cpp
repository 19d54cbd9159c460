// The ad service: initialisation, requests, the load-retry rule, showing, the rewarded outcome count
// and the main-thread hand-off of events and signals.
#include "game/services/ads_base.h"

#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/signals/signal_bus.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/run_log.h"
#include "game/core/signals.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/banner_ad.h"
#include "sdk/ads/interstitial_ad.h"
#include "sdk/ads/native_ad.h"
#include "sdk/ads/rewarded_video.h"
#include "sdk/dispatch/main_thread_queue.h"

#include <charconv>
#include <limits>
#include <mutex>

namespace Brenvo {

namespace {

// Runs banner, interstitial, rewarded and native ads over the SDK. Inject must come before Init,
// which starts the SDK; its completion makes the first request of each kind. SDK events are posted
// to the main-thread queue, and the handlers there keep the failure counts, ask for replacements
// and fire signals. Delayed requests and signals run as coroutines, so they take effect on later
// frames. A reward goes out when the second outcome event, earned or closed in either order, is
// counted for the product last shown, unless another scene has loaded since.
engine::Log& Log() {
  return engine::Log::Get();
}

// The platform's default formatting of a double: the shortest text that reads back ("1", "0.5").
std::string FormatAmount(double amount) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(amount);
}

}  // namespace

AdsBase::AdsBase() = default;
AdsBase::~AdsBase() = default;

// Copies the ad unit ids only. Loaded ads, counters and injected services are not taken over, so
// the copy needs its own Inject and Init.
AdsBase::AdsBase(const AdsBase& other)
    : ComponentOf(other),
      interstitialAdId(other.interstitialAdId),
      rewardAdId(other.rewardAdId),
      bannerAdId(other.bannerAdId),
      nativeAdId(other.nativeAdId) {}

void AdsBase::Inject(engine::Container& container) {
  signalBus = &engine().signals();
  sdk_ = container.Resolve<sdk::ads::AdsSdk>();
  mainThread_ = container.Resolve<sdk::MainThreadQueue>();
  // Optional, like the run log: without platform services the internet counts as available, and
  // without the log Note does nothing.
  platform_ = container.TryResolve<engine::PlatformServices>();
  runLog_ = container.TryResolve<RunLog>();
}

// Wraps a handler for an SDK event. The closure copies the event's arguments into a task on the
// main-thread queue, because references handed over by the SDK need not outlive the event.
template <class... Args>
auto AdsBase::OnMainThread(void (AdsBase::*handler)(Args...)) {
  // Runs on the SDK's thread: touches nothing of the service but what it captured here.
  return [queue = mainThread_, alive = life_.Watch(), this, handler](Args... args) {
    queue->Post([alive, this, handler, args...] {
      // Checked when the task runs, not when it is posted: the service may be destroyed while the
      // task waits.
      if (!alive.expired()) (this->*handler)(args...);
    });
  };
}

void AdsBase::Note(const char* what) {
  if (runLog_) runLog_->Add(RunEventType::Ad, 0, 0, 0, 0, what);
}

// --- initialisation and requests -----------------------------------------------------------------

void AdsBase::Init(std::string _interstitialAdId, std::string _rewardAdId, std::string _bannerAdId,
                   std::string _nativeAdId) {
  interstitialAdId = std::move(_interstitialAdId);
  rewardAdId = std::move(_rewardAdId);
  bannerAdId = std::move(_bannerAdId);
  nativeAdId = std::move(_nativeAdId);
  if (!sdk_ || !mainThread_) {
    Log().Error("gg: AdsBase has no ads SDK to start; bind the SDK and the main-thread queue first");
    return;
  }
  // Nothing is requested yet; the first requests go out from HandleInitComplete, on the main
  // thread.
  sdk_->Initialize(OnMainThread(&AdsBase::HandleInitComplete));
}

// The reported status is not read: the requests go out whatever it says. The banner is asked for
// directly, the other three through coroutines that wait first.
void AdsBase::HandleInitComplete(const sdk::ads::InitStatus&) {
  Note("ads initialised");
  StartRoutine(RequestInterstitial(0));
  StartRoutine(RequestRewardedAd(0));
  StartRoutine(RequestNativeAd(0));
  RequestBanner();
}

sdk::ads::AdRequest AdsBase::CreateAdRequest() const {
  sdk::ads::AdRequest::Builder builder;
  for (const std::string& id : BrenvoLibs::Config::TestDeviceIds) builder.AddTestDevice(id);
  return builder.Build();
}

void AdsBase::RequestBanner() {
  try {
    if (bannerView) bannerView->Destroy();
    bannerView = std::make_unique<sdk::ads::BannerAd>(*sdk_, bannerAdId, sdk::ads::BannerSize::Standard,
                                                      sdk::ads::BannerPosition::Bottom);
    // The handlers are attached before Load, so an answer that comes at once is not missed. The
    // other formats keep the same order.
    bannerView->OnLoaded += OnMainThread(&AdsBase::HandleAdLoaded);
    bannerView->OnFailedToLoad += OnMainThread(&AdsBase::HandleBannerAdFailedToLoad);
    bannerView->OnOpening += OnMainThread(&AdsBase::HandleAdOpened);
    bannerView->OnClosed += OnMainThread(&AdsBase::HandleAdClosed);
    bannerView->OnLeavingApplication += OnMainThread(&AdsBase::HandleAdLeftApplication);
    bannerView->Load(CreateAdRequest());
  } catch (...) {  // whatever failed, the game goes on without this ad
    Signals::LogException signal;
    // Carries the name of the request that failed, not the exception's text.
    signal.content = "RequestBanner";
    FireSignalOnMainThread(std::move(signal));
  }
}

engine::Routine AdsBase::RequestInterstitial(float delay) {
  co_await engine::Wait(delay);  // also for 0: the request goes out on a later frame
  try {
    interstitial.reset();  // destroys the old one: its events stop
    interstitial = std::make_unique<sdk::ads::InterstitialAd>(*sdk_, interstitialAdId);
    interstitial->OnLoaded += OnMainThread(&AdsBase::HandleInterstitialLoaded);
    interstitial->OnFailedToLoad += OnMainThread(&AdsBase::HandleInterstitialFailedToLoad);
    interstitial->OnOpening += OnMainThread(&AdsBase::HandleInterstitialOpened);
    interstitial->OnClosed += OnMainThread(&AdsBase::HandleInterstitialClosed);
    interstitial->OnLeavingApplication += OnMainThread(&AdsBase::HandleInterstitialLeftApplication);
    interstitial->Load(CreateAdRequest());
    Note("interstitial requested");
  } catch (...) {
    Signals::LogException signal;
    signal.content = "RequestInterstitial";
    FireSignalOnMainThread(std::move(signal));
  }
}

engine::Routine AdsBase::RequestRewardedAd(float delay) {
  co_await engine::Wait(delay);
  try {
    // The old video is not destroyed: it stays referenced in the cache, and a late event of it
    // still counts for the product last shown.
    rewardedAd = std::make_shared<sdk::ads::RewardedVideo>(*sdk_, rewardAdId);
    rewardedAd->OnLoaded += OnMainThread(&AdsBase::HandleRewardedAdLoaded);
    rewardedAd->OnFailedToLoad += OnMainThread(&AdsBase::HandleRewardedAdFailedToLoad);
    rewardedAd->OnOpening += OnMainThread(&AdsBase::HandleRewardedAdOpening);
    rewardedAd->OnFailedToShow += OnMainThread(&AdsBase::HandleRewardedAdFailedToShow);
    rewardedAd->OnEarnedReward += OnMainThread(&AdsBase::HandleUserEarnedReward);
    rewardedAd->OnClosed += OnMainThread(&AdsBase::HandleRewardedAdClosed);
    rewardedAd->Load(CreateAdRequest());
    cachedRewardAds.push_back(rewardedAd);
    // The newest video is at the back, so the oldest loses its place. One whose Load throws does
    // not get into the cache.
    if (cachedRewardAds.size() > kCachedLoaders) cachedRewardAds.pop_front();
    Note("rewarded requested");
  } catch (...) {
    Signals::LogException signal;
    signal.content = "RequestRewardedAd";
    FireSignalOnMainThread(std::move(signal));
  }
}

// What the native loader's answers need on their way to the main thread, kept for the launch: the
// loaded ads wait here in order, and the queue is handed this block (shared), not a new closure.
struct AdsBase::NativeHandOff {
  // A plain pointer, to be used only after `alive` has been checked.
  AdsBase* owner = nullptr;
  std::weak_ptr<const void> alive;
  sdk::ads::AdRequest request;  // built once: a load does not read it (see AdObject::Load)
  // Guards `loaded`, which the SDK's callback fills and the main thread empties.
  std::mutex mutex;
  std::vector<std::shared_ptr<sdk::ads::NativeAd>> loaded;  // oldest first
};

// Run by the main-thread queue once for each ad pushed, and takes exactly one, the oldest. That
// keeps the ads in the order they came.
void AdsBase::DeliverNativeAd(const std::shared_ptr<void>& handOff) {
  auto& h = *static_cast<NativeHandOff*>(handOff.get());
  std::shared_ptr<sdk::ads::NativeAd> ad;
  {
    std::lock_guard lock(h.mutex);
    if (h.loaded.empty()) return;
    ad = std::move(h.loaded.front());
    h.loaded.erase(h.loaded.begin());
  }
  // Called after the lock is released, so the SDK's callback is not held up while the handler
  // works. If the service is gone, the ad is simply let go here.
  if (!h.alive.expired()) h.owner->HandleOnUnifiedNativeAdLoaded(ad);
}

engine::Routine AdsBase::RequestNativeAd(float delay) {
  co_await engine::Wait(delay);
  try {
    // One loader for the launch: a request during play is one more load on it, and takes nothing
    // from the heap. Its answers reach the main thread in the order they came, as every ad event does.
    if (!nativeLoader_) {
      nativeHandOff_ = std::make_shared<NativeHandOff>();
      nativeHandOff_->owner = this;
      nativeHandOff_->alive = life_.Watch();
      nativeHandOff_->request = CreateAdRequest();
      // Room set aside now, so that neither list has to grow while it holds up to eight ads.
      nativeHandOff_->loaded.reserve(8);
      nativeAds.reserve(8);
      nativeLoader_ = sdk::ads::NativeAdLoader::Builder(*sdk_, nativeAdId).ForUnifiedNativeAds().Build();
      // Holds the shared block and the queue but not the service itself, since an answer may
      // arrive after the service is destroyed.
      nativeLoader_->OnNativeAdLoaded +=
          [handOff = nativeHandOff_, queue = mainThread_](const std::shared_ptr<sdk::ads::NativeAd>& ad) {
            {
              std::lock_guard lock(handOff->mutex);
              handOff->loaded.push_back(ad);
            }
            // Posted after the push, so the task finds its ad in the list.
            queue->Post(&AdsBase::DeliverNativeAd, handOff);
          };
      nativeLoader_->OnFailedToLoad += OnMainThread(&AdsBase::HandleOnUnifiedNativeAdFailedToLoad);
    }
    nativeLoader_->Load(nativeHandOff_->request);
    Note("native requested");
  } catch (...) {
    Signals::LogException signal;
    signal.content = "RequestNativeAd";
    FireSignalOnMainThread(std::move(signal));
  }
}

// Seconds to wait before the next try, from the number of failures in a row: 1 gives 5, 2 gives
// 30, 3 gives 90, 4 gives 160. The limit below takes effect from 14655 failures on.
float AdsBase::GetTimeToWait(int failTimes) {
  if (failTimes < 2) return 5;
  if (failTimes == 2) return 30;
  // In 64 bits, held at the 32-bit limit: a count that large must not wrap to a negative wait.
  const int64_t seconds = static_cast<int64_t>(failTimes) * failTimes * 10;
  return static_cast<float>(std::min<int64_t>(seconds, std::numeric_limits<int32_t>::max()));
}

// --- availability --------------------------------------------------------------------------------

bool AdsBase::InternetAvailable() const {
  return !platform_ || BrenvoUtils::InternetAvailable(*platform_);
}

// Spaces out native requests: 5 seconds online, 60 offline, where a load would most likely fail.
float AdsBase::DelayForRequestAd() const {
  return InternetAvailable() ? 5.0f : 60.0f;
}

bool AdsBase::RewardAdAvailable() const {
  return InternetAvailable() && rewardedAd && rewardedAd->IsLoaded();
}

bool AdsBase::IsInterstitialAvailable() const {
  return interstitial && interstitial->IsLoaded() && InternetAvailable();
}

// --- showing -------------------------------------------------------------------------------------

void AdsBase::ShowInterstitial() {
  if (!IsInterstitialAvailable()) {
    Log().Info("Interstitial is not ready yet");
    return;
  }
  // Raised before Show, so code that runs during the call already sees it. The closed handler
  // lowers it again after kShowingFlagSeconds.
  IsShowingAds = true;
  interstitial->Show();
  Note("interstitial shown");
}

void AdsBase::ShowRewardedAd(const std::string& productId) {
  // When no video is ready, nothing is shown and no signal is fired; the counter and the product
  // last shown stay as they were.
  if (!RewardAdAvailable()) return;
  IsShowingAds = true;
  // Starts this show from zero. A video closed early leaves a count of 1; without the reset,
  // closing the next one early as well would make 2 and pay a reward nobody earned.
  rewardEarningCounter[productId] = 0;
  rewardedAdProductId = productId;
  // Remembered so that FireReward can tell whether the scene that asked is still the one loaded.
  rewardedAdSceneLoad = engine().sceneLoads();
  rewardedAd->Show();
  Note("rewarded shown");
}

void AdsBase::ShowBanner() {
  Log().Info("gg: ShowBanner");
  if (bannerView) bannerView->Show();
}

void AdsBase::HideBanner() {
  Log().Info("gg: HideBanner");
  if (bannerView) bannerView->Hide();
}

std::shared_ptr<sdk::ads::NativeAd> AdsBase::GetNativeAd() {
  // A replacement is requested on each call, even when there is no ad to hand out, so loading
  // starts again after the retries have run out.
  StartRoutine(RequestNativeAd(DelayForRequestAd()));
  if (!NativeAdAvailable()) return nullptr;
  // The newest ad goes first. It leaves the list, so the caller takes over this reference.
  std::shared_ptr<sdk::ads::NativeAd> top = std::move(nativeAds.back());
  nativeAds.pop_back();
  return top;
}

engine::Routine AdsBase::DisableShowingFlagWithDelay() {
  co_await engine::Wait(kShowingFlagSeconds);
  IsShowingAds = false;
}

// --- the hand-off of signals ---------------------------------------------------------------------

template <class S>
void AdsBase::FireSignalOnMainThread(S signal) {
  StartRoutine(FireSignal<S>(std::move(signal)));
}

// Takes the signal by value: it then lives in the coroutine's frame until it is fired, after the
// caller's local is gone.
template <class S>
engine::Routine AdsBase::FireSignal(S item) {
  // Listeners run on a later frame, outside the handler or catch block that raised the signal.
  co_await engine::NextFrame();
  signalBus->Fire(item);
}

// --- banner handlers -----------------------------------------------------------------------------

void AdsBase::HandleAdLoaded() {
  Log().Info("gg: HandleAdLoaded event received");
  Note("banner loaded");
}
// Only logged: unlike the other three formats, a failed banner is not requested again here.
void AdsBase::HandleBannerAdFailedToLoad(const sdk::ads::AdError& error) {
  Log().Info("gg: HandleFailedToReceiveAd event received with message: " + error.message);
  Note("banner failed to load");
}
void AdsBase::HandleAdOpened() {
  Log().Info("gg: HandleAdOpened event received");
}
void AdsBase::HandleAdClosed() {
  Log().Info("gg: HandleAdClosed event received");
}
void AdsBase::HandleAdLeftApplication() {
  Log().Info("gg: HandleAdLeftApplication event received");
}

// --- interstitial handlers -----------------------------------------------------------------------

void AdsBase::HandleInterstitialLoaded() {
  // A load ends the run of failures, so the next one waits only 5 seconds again.
  interstitialLoadFailTimes = 0;
  Note("interstitial loaded");
}

void AdsBase::HandleInterstitialFailedToLoad(const sdk::ads::AdError& error) {
  Log().Info("HandleInterstitialFailedToLoad: " + error.message);
  Note("interstitial failed to load");
  // Counted before the wait is worked out, so a first failure gives 1 and 5 seconds. There is no
  // limit on the number of tries, only longer waits.
  interstitialLoadFailTimes += 1;
  StartRoutine(RequestInterstitial(GetTimeToWait(interstitialLoadFailTimes)));
}

void AdsBase::HandleInterstitialOpened() {}

void AdsBase::HandleInterstitialClosed() {
  Note("interstitial closed");
  // An interstitial is shown once, so its replacement is requested as soon as it closes.
  StartRoutine(RequestInterstitial(0));
  FireSignalOnMainThread(Signals::CloseAds{});
  StartRoutine(DisableShowingFlagWithDelay());
}

void AdsBase::HandleInterstitialLeftApplication() {}

// --- rewarded handlers ---------------------------------------------------------------------------

void AdsBase::HandleRewardedAdLoaded() {
  Note("rewarded loaded");
  rewardedAdLoadFailTimes = 0;
  FireSignalOnMainThread(Signals::RewardAdLoaded{});
}

void AdsBase::HandleRewardedAdFailedToLoad(const sdk::ads::AdError& error) {
  Log().Info("HandleRewardedAdFailedToLoad: " + error.message);
  Note("rewarded failed to load");
  rewardedAdLoadFailTimes += 1;
  StartRoutine(RequestRewardedAd(GetTimeToWait(rewardedAdLoadFailTimes)));
}

void AdsBase::HandleRewardedAdOpening() {}

void AdsBase::HandleRewardedAdFailedToShow(const sdk::ads::AdError& error) {
  Log().Info("HandleRewardedAdFailedToShow: " + error.message);
  Note("rewarded failed to show");
  // The video is spent: without a new one every video offer stays disabled for the rest of the launch.
  rewardedAdLoadFailTimes += 1;
  // Shares its count with failed loads, so a video that fails to show and then one that fails to
  // load wait 5 and then 30 seconds.
  StartRoutine(RequestRewardedAd(GetTimeToWait(rewardedAdLoadFailTimes)));
}

// The SDK's amount and type are only logged; what the player receives depends on the product id
// alone.
void AdsBase::HandleUserEarnedReward(const sdk::ads::Reward& reward) {
  Note("reward earned");
  OnRewardAdClosedOrEarned();
  Log().Info("HandleRewardedAdRewarded, amount = " + FormatAmount(reward.amount) + " type = " + reward.type +
             " ProductId = " + rewardedAdProductId);
}

void AdsBase::HandleRewardedAdClosed() {
  Note("rewarded closed");
  FireSignalOnMainThread(Signals::CloseAds{});
  StartRoutine(DisableShowingFlagWithDelay());
  OnRewardAdClosedOrEarned();
  StartRoutine(RequestRewardedAd(0));
}

// Counts the outcomes of the product last shown. Earned and then closed, or the reverse, makes 2
// and pays; closing early makes 1 and pays nothing.
void AdsBase::OnRewardAdClosedOrEarned() {
  auto it = rewardEarningCounter.find(rewardedAdProductId);
  if (it == rewardEarningCounter.end()) {
    rewardEarningCounter.emplace(rewardedAdProductId, 1);
    return;
  }
  it->second += 1;
  // Tests for exactly 2, so a further late event makes 3 and does not pay again.
  if (it->second == 2) StartRoutine(FireReward(rewardedAdProductId, rewardedAdSceneLoad));
}

// Both values are copies, because another show may change the members before this coroutine
// resumes.
engine::Routine AdsBase::FireReward(std::string productId, int sceneLoad) {
  co_await engine::NextFrame();
  // Asked for by an attempt that has ended since (its screen left, the next one loaded): not this one's.
  if (engine().sceneLoads() != sceneLoad) {
    Log().Info("gg: reward " + productId + " dropped: the attempt that asked for it has ended");
    Note("reward dropped");
    co_return;
  }
  signalBus->Fire(Signals::RewardItem(productId));
}

// --- native handlers -----------------------------------------------------------------------------

void AdsBase::HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<sdk::ads::NativeAd>& ad) {
  Log().Info("gg HandleOnUnifiedNativeAdLoaded ");
  Note("native loaded");
  nativeAdLoadFailTimes = 0;
  nativeAds.push_back(ad);
  // Fills the stock one ad at a time: each load asks for the next until NumOfNativeAds are
  // waiting.
  if (static_cast<int>(nativeAds.size()) < Const::NumOfNativeAds)
    StartRoutine(RequestNativeAd(DelayForRequestAd()));
}

void AdsBase::HandleOnUnifiedNativeAdFailedToLoad(const sdk::ads::AdError& error) {
  Log().Info("gg HandleOnUnifiedNativeAdFailedToLoad " + error.message);
  Note("native failed to load");
  nativeAdLoadFailTimes += 1;
  // Five failures in a row are retried, after 5, 30, 90, 160 and 250 seconds. From the sixth on
  // nothing is scheduled here, and the next request comes from GetNativeAd.
  if (nativeAdLoadFailTimes <= 5 && static_cast<int>(nativeAds.size()) < Const::NumOfNativeAds)
    StartRoutine(RequestNativeAd(GetTimeToWait(nativeAdLoadFailTimes)));
}

}  // namespace Brenvo
