// How test ads reach the player's screen. The SDK cannot know the game's UI, so the game gives it a
// presenter; without one, a built-in headless viewer acts as the `viewer` setting says.
#pragma once

#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk::ads {

namespace detail {
struct SdkCore;
struct AdState;
}  // namespace detail

// One showing of a test ad, handed to the presenter. The presenter reports here what happens on the
// screen, from any thread; reports after Closed are ignored, and so is a second report of a kind.
class AdScreen : public std::enable_shared_from_this<AdScreen> {
 public:
  AdScreen(std::weak_ptr<detail::SdkCore> core, std::weak_ptr<detail::AdState> ad, AdKind kind);

  AdKind Kind() const { return kind_; }
  // The countdown reached zero: a rewarded video has earned its reward (reported as the settings
  // say), and the close control is there to press.
  void CountdownEnded();
  // The player closed the ad (before the end of the countdown, a rewarded video earns nothing).
  void Closed();
  // The player pressed the ad: it reports leaving the application (a banner: opening, leaving the
  // application, closed).
  void Clicked();

 private:
  void Report(void (AdScreen::*step)(detail::SdkCore&, const std::shared_ptr<detail::AdState>&));
  void OnCountdownEnded(detail::SdkCore& core, const std::shared_ptr<detail::AdState>& ad);
  void OnClosed(detail::SdkCore& core, const std::shared_ptr<detail::AdState>& ad);
  void OnClicked(detail::SdkCore& core, const std::shared_ptr<detail::AdState>& ad);

  std::weak_ptr<detail::SdkCore> core_;
  std::weak_ptr<detail::AdState> ad_;
  AdKind kind_;
  // Touched only on the SDK's thread.
  bool countdownEnded_ = false;
  bool closed_ = false;
  bool rewardOwed_ = false;
};

// Implemented by the game's UI. Every call comes on the SDK's thread: the game hands it to its main
// thread itself, as it does with the ad events, and must not wait for the main thread there (on the
// simulated clock the main thread is waiting for the SDK's thread at that moment).
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;

  // Open a full-screen test ad (an interstitial or a rewarded video), clearly marked as a test ad,
  // with a countdown of `seconds` and a close control; report through `screen`. A rewarded video's
  // close control may be pressed during the countdown (it then earns nothing); an interstitial's
  // comes when the countdown ends. Answer false when it cannot be shown.
  virtual bool Present(AdKind kind, double seconds, std::shared_ptr<AdScreen> screen) = 0;
  // Show or hide the test banner of `adUnitId` at `position`; a click goes to `screen`.
  virtual void ShowBanner(const std::string& adUnitId, BannerSize size, BannerPosition position,
                          std::shared_ptr<AdScreen> screen) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
};

}  // namespace sdk::ads
