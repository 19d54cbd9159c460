// The game's ad service: initialises the test-ads SDK, keeps one banner, one interstitial, one
// rewarded video and a small stack of native ads loaded, retries failed loads after growing waits
// (5, 30, then failures squared x 10 seconds), shows ads on request and grants rewarded videos by
// signal once the SDK has reported both the earned reward and the close.
//
// Threads: the SDK raises its events on its own thread; every handler's body is handed to the main
// thread through the SDK hand-off (it runs when the frame loop drains it, before the frame), and
// every signal then goes out through a waiting routine one frame later. No handler fires directly.
//
// Collaborators by injection: the signal bus (the engine's), the ads SDK and the main-thread queue
// (required), the platform's reachability (absent: reachable) and the run's time line (optional).
#pragma once

#include "engine/scene/component.h"
#include "game/services/life_token.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RunLog;
namespace engine {
class PlatformServices;
class SignalBus;
}  // namespace engine
namespace sdk {
class MainThreadQueue;
}
namespace sdk::ads {
class AdsSdk;
class AdRequest;
class BannerAd;
class InterstitialAd;
class NativeAd;
class NativeAdLoader;
class RewardedVideo;
struct AdError;
struct InitStatus;
struct Reward;
}  // namespace sdk::ads

namespace Brenvo {

class AdsBase : public engine::ComponentOf<AdsBase> {
 public:
  static constexpr size_t kCachedLoaders = 5;       // rewarded videos kept referenced
  static constexpr float kShowingFlagSeconds = 10;  // IsShowingAds stays on this long after a close

  AdsBase();
  ~AdsBase() override;
  AdsBase(const AdsBase& other);  // a template's copy: collaborators come again by injection

  void Inject(engine::Container& container) override;

  // Stores the four ad unit identifiers, then initialises the SDK; loading starts when it answers.
  void Init(std::string _interstitialAdId, std::string _rewardAdId, std::string _bannerAdId,
            std::string _nativeAdId);
  void ShowInterstitial();
  // Shows the rewarded video for `productId` if one is available; otherwise does nothing.
  void ShowRewardedAd(const std::string& productId);
  void ShowBanner();
  void HideBanner();
  // Starts one more native load in any case, then hands out the newest loaded native ad, if any.
  std::shared_ptr<sdk::ads::NativeAd> GetNativeAd();

  bool NativeAdAvailable() const { return !nativeAds.empty(); }
  bool BannerAvailable() const { return bannerView != nullptr; }
  bool RewardAdAvailable() const;

  std::vector<std::shared_ptr<sdk::ads::NativeAd>> nativeAds;  // a stack: the newest is back()
  bool IsShowingAds = false;

 private:
  bool InternetAvailable() const;
  float DelayForRequestAd() const;  // 5 s while the network is reachable, 60 s while it is not
  bool IsInterstitialAvailable() const;
  static float GetTimeToWait(int failTimes);

  sdk::ads::AdRequest CreateAdRequest() const;
  void RequestBanner();
  engine::Routine RequestInterstitial(float delay);
  engine::Routine RequestRewardedAd(float delay);
  engine::Routine RequestNativeAd(float delay);
  engine::Routine DisableShowingFlagWithDelay();
  template <class S>
  void FireSignalOnMainThread(S signal);
  template <class S>
  engine::Routine FireSignal(S item);
  // RewardItem one frame later, unless the scene that asked for it has been replaced meanwhile.
  engine::Routine FireReward(std::string productId, int sceneLoad);

  // Wraps a handler for the SDK's thread: it only hands the call to the main thread.
  template <class... Args>
  auto OnMainThread(void (AdsBase::*handler)(Args...));
  void Note(const char* what);  // one entry on the run's time line, when there is one

  void HandleInitComplete(const sdk::ads::InitStatus& status);
  // Banner.
  void HandleAdLoaded();
  void HandleBannerAdFailedToLoad(const sdk::ads::AdError& error);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  // Interstitial.
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const sdk::ads::AdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  // Rewarded video.
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const sdk::ads::AdError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const sdk::ads::AdError& error);
  void HandleUserEarnedReward(const sdk::ads::Reward& reward);
  void HandleRewardedAdClosed();
  void OnRewardAdClosedOrEarned();
  // Native ads.
  void HandleOnUnifiedNativeAdLoaded(const std::shared_ptr<sdk::ads::NativeAd>& ad);
  void HandleOnUnifiedNativeAdFailedToLoad(const sdk::ads::AdError& error);

  engine::SignalBus* signalBus = nullptr;
  sdk::ads::AdsSdk* sdk_ = nullptr;
  sdk::MainThreadQueue* mainThread_ = nullptr;
  engine::PlatformServices* platform_ = nullptr;
  RunLog* runLog_ = nullptr;

  std::unique_ptr<sdk::ads::BannerAd> bannerView;
  std::unique_ptr<sdk::ads::InterstitialAd> interstitial;
  std::shared_ptr<sdk::ads::RewardedVideo> rewardedAd;  // also held by cachedRewardAds
  // One native loader for the launch, made at the first request; its answers come back through a
  // hand-off kept beside it (see RequestNativeAd).
  struct NativeHandOff;
  static void DeliverNativeAd(const std::shared_ptr<void>& handOff);
  std::unique_ptr<sdk::ads::NativeAdLoader> nativeLoader_;
  std::shared_ptr<NativeHandOff> nativeHandOff_;
  std::deque<std::shared_ptr<sdk::ads::RewardedVideo>> cachedRewardAds;
  std::string rewardedAdProductId;
  int rewardedAdSceneLoad = 0;  // the engine's scene load during which that video was asked for
  std::map<std::string, int> rewardEarningCounter;
  std::string interstitialAdId;
  std::string rewardAdId;
  std::string bannerAdId;
  std::string nativeAdId;
  int nativeAdLoadFailTimes = 0;
  int interstitialLoadFailTimes = 0;
  int rewardedAdLoadFailTimes = 0;

  LifeToken life_;  // last: gone first, so that no handed-over call runs on a half-destroyed service
};

}  // namespace Brenvo
