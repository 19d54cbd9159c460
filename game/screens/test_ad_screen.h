// The in-game test-ad screen: a full-screen "TEST AD" page with a countdown and a close control, and the
// test banner bar, on their own canvas in the project scene so they stay over every scene load.
#pragma once

#include "engine/scene/component.h"
#include "game/services/test_ad_presenter.h"
#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_types.h"

#include <memory>
#include <string>

namespace engine {
class Button;
class Engine;
class GameObject;
class Text;
}  // namespace engine

namespace Brenvo {

class TestAdScreenUi;

// Draw order of the screen's canvas: above every game screen (they use 10 and a little more).
inline constexpr int kTestAdSortingOrder = 500;

// The component behind the screen, on the canvas object "TestAdScreen" of the project scene. It counts
// down in unscaled time, so a paused game does not hold the ad, from the frame after the one it opened
// in (the main-thread hand-off opens it at a frame's start). Main thread only.
class TestAdScreenUi : public engine::ComponentOf<TestAdScreenUi> {
 public:
  // Parts, set by TestAdScreen::Create.
  engine::GameObject* panel = nullptr;  // the full-screen page; active exactly while an ad is open
  engine::Text* kindLabel = nullptr;
  engine::Text* countdownLabel = nullptr;
  engine::Button* closeButton = nullptr;
  engine::GameObject* banner = nullptr;  // the test banner bar; active while a banner is shown
  // Settings.
  bool autoClose = false;       // close by itself autoCloseAfter seconds after the countdown (bots)
  float autoCloseAfter = 1.0f;  // seconds, unscaled

  TestAdScreenUi() = default;
  // A copy gets the settings and parts, none of the showing.
  TestAdScreenUi(const TestAdScreenUi& other);
  ~TestAdScreenUi() override;

  // A second ad opened over one still open closes the first (it earns nothing more).
  void Open(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen);
  // What the close control does: reports Closed and hides the page. False (nothing done) when no ad is
  // open or its close is not offered yet (an interstitial during its countdown).
  bool Close();
  bool IsOpen() const { return screen_ != nullptr; }
  bool CloseOffered() const;
  bool CountdownOver() const { return IsOpen() && ended_; }

  void ShowBanner(const std::string& adUnitId, sdk::ads::BannerPosition position,
                  std::shared_ptr<sdk::ads::AdScreen> screen);
  void HideBanner(const std::string& adUnitId);  // another unit's request is ignored
  bool BannerShown() const { return bannerScreen_ != nullptr; }
  void ClickBanner();  // what a press on the bar does: the click goes to the banner's screen

  void Update() override;
  void OnDestroy() override;  // an open ad is reported closed, so it does not stay open for ever
  void OnCloned(const engine::CloneMap& map) override;

  // The adaptor's link to this component; null once it is gone.
  struct Link {
    TestAdScreenUi* ui = nullptr;
  };
  const std::shared_ptr<Link>& link() const { return link_; }

 private:
  void Refresh();

  std::shared_ptr<Link> link_ = std::make_shared<Link>(Link{this});
  std::shared_ptr<sdk::ads::AdScreen> screen_;
  sdk::ads::AdKind kind_ = sdk::ads::AdKind::Interstitial;
  double seconds_ = 0;   // length of the countdown
  double elapsed_ = 0;   // unscaled seconds since the opening
  double sinceEnd_ = 0;  // unscaled seconds since the countdown ended
  bool ended_ = false;
  bool skipFrame_ = false;  // the frame the ad opened in
  std::string bannerUnit_;
  std::shared_ptr<sdk::ads::AdScreen> bannerScreen_;
};

// The view the services are given (Services::SetTestAdView takes it weakly): owned by the caller,
// forwarding to the component on the screen's object. Once that object is gone, an ad opened is
// reported closed at once and banners are ignored.
class TestAdScreen final : public TestAdView {
 public:
  // Builds the canvas "TestAdScreen" (sortingOrder kTestAdSortingOrder) under `parent`, an object of
  // the project scene, or at the top of the project scene without one.
  static std::shared_ptr<TestAdScreen> Create(engine::Engine& engine, engine::GameObject* parent = nullptr);

  explicit TestAdScreen(std::shared_ptr<TestAdScreenUi::Link> link) : link_(std::move(link)) {}

  void Open(sdk::ads::AdKind kind, double seconds, std::shared_ptr<sdk::ads::AdScreen> screen) override;
  void ShowBanner(const std::string& adUnitId, sdk::ads::BannerSize size, sdk::ads::BannerPosition position,
                  std::shared_ptr<sdk::ads::AdScreen> screen) override;
  void HideBanner(const std::string& adUnitId) override;

  // For headless and bot runs, where no finger presses the close control.
  bool Close();
  bool IsOpen() const;
  void SetAutoClose(bool on, float afterSeconds = 1.0f);

  TestAdScreenUi* ui() const { return link_->ui; }  // null once the screen's object is gone

 private:
  std::shared_ptr<TestAdScreenUi::Link> link_;
};

}  // namespace Brenvo
