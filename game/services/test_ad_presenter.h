// The hook for the in-game test-ad screen. The test-ads SDK asks its presenter on the SDK's own
// thread and cannot wait for the main thread; MainThreadAdPresenter answers at once and hands each
// request to the main thread, where a TestAdView (the game's UI) opens the screen. Without a view
// attached, the SDK's built-in headless viewer follows the `viewer` setting instead.
#pragma once

#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace sdk {
class MainThreadQueue;
}

namespace Brenvo {

// Implemented by the game's UI; every call comes on the main thread.
class TestAdView {
 public:
  virtual ~TestAdView() = default;
  // Open a full-screen ad marked "Test Ad", with a countdown of `seconds` and a close control, and
  // report through `screen` (any thread): CountdownEnded() when the countdown reaches 0 (a rewarded
  // video then earns its reward), Closed() when the player closes it. A rewarded video's close
  // control may be pressed during the countdown (it earns nothing); an interstitial's appears when
  // the countdown ends.
  virtual void Open(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen) = 0;
  virtual void ShowBanner(const std::string& adUnitId, sdk::ads::BannerSize size,
                          sdk::ads::BannerPosition position, std::shared_ptr<sdk::ads::AdScreen> screen) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
};

class MainThreadAdPresenter final : public sdk::ads::AdPresenter {
 public:
  // `queue` outlives the presenter; the view is not kept alive by it.
  MainThreadAdPresenter(sdk::MainThreadQueue& queue, std::weak_ptr<TestAdView> view);

  // SDK's thread. False once the view is gone; a view that goes while the request waits for the main
  // thread closes the screen, so the ad does not stay open for ever.
  bool Present(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen) override;
  void ShowBanner(const std::string& adUnitId, sdk::ads::BannerSize size, sdk::ads::BannerPosition position,
                  std::shared_ptr<sdk::ads::AdScreen> screen) override;
  void HideBanner(const std::string& adUnitId) override;

 private:
  sdk::MainThreadQueue& queue_;
  std::weak_ptr<TestAdView> view_;
};

}  // namespace Brenvo
