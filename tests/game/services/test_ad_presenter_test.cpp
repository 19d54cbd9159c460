// The hook for the in-game test-ad screen: the SDK's showing requests reach a TestAdView on the main
// thread, and what the view reports (countdown ended, closed) drives the rewarded flow as the
// headless viewer does.
#include "game/services/test_ad_presenter.h"

#include "game/core/const.h"

#include "tests/game/services/service_world.h"
#include <gtest/gtest.h>

namespace {

using servicetest::ServiceWorld;

// Plays the viewer by hand: the view keeps the screen handle of each opened ad, and a test reports
// on it when it chooses. The tests attach the view through MainThreadAdPresenter, which is given
// the world's main-thread queue. ServiceWorld drains that queue before each frame, so the tests
// run frames after a show request or a report before they check its effect.
struct FakeView : Brenvo::TestAdView {
  std::thread::id mainId = std::this_thread::get_id();
  std::vector<std::shared_ptr<sdk::ads::AdScreen>> open;
  double seconds = 0;
  // Sticky: a single call from another thread leaves it false for the rest of the test.
  bool allOnMain = true;
  int banners = 0;
  void Open(sdk::ads::AdKind, double s, std::shared_ptr<sdk::ads::AdScreen> screen) override {
    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
    seconds = s;
    open.push_back(std::move(screen));
  }
  void ShowBanner(const std::string&, sdk::ads::BannerSize, sdk::ads::BannerPosition,
                  std::shared_ptr<sdk::ads::AdScreen>) override {
    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
    ++banners;
  }
  void HideBanner(const std::string&) override {}
};

TEST(TestAdPresenter, TheViewOpensOnTheMainThreadAndItsReportsDriveTheReward) {
  ServiceWorld w("duration=3");
  auto view = std::make_shared<FakeView>();
  w.ads->SetPresenter(std::make_shared<Brenvo::MainThreadAdPresenter>(w.mainThread, view));
  ASSERT_TRUE(w.RunUntil([&] { return w.facade->RewardAdAvailable(); }));
  w.facade->ShowRewardedAd(std::string(Product::Continue));
  ASSERT_TRUE(w.RunUntil([&] { return !view->open.empty(); }, 1));
  EXPECT_EQ(view->seconds, 3.0);
  EXPECT_GE(view->banners, 1) << "the loaded banner goes to the view too";
  EXPECT_TRUE(view->allOnMain);
  // Five seconds outlast the configured three, so a reward seen here would have come from the
  // SDK's own timer.
  w.RunFor(5);
  EXPECT_TRUE(w.Seen("reward Continue").empty()) << "the view decides when the ad ends";
  // The countdown's end has to be reported before the close; the second ad below is closed without
  // it and earns nothing.
  view->open[0]->CountdownEnded();
  view->open[0]->Closed();
  w.RunFor(0.5);
  EXPECT_EQ(w.Seen("reward Continue").size(), 1u);

  // Closed during the countdown: nothing earned.
  ASSERT_TRUE(w.RunUntil([&] { return w.facade->RewardAdAvailable(); }));
  w.facade->ShowRewardedAd(std::string(Product::PlusCoin));
  // The view never drops old screens, so the second ad is the one at index 1.
  ASSERT_TRUE(w.RunUntil([&] { return view->open.size() == 2; }, 1));
  view->open[1]->Closed();
  w.RunFor(0.5);
  EXPECT_TRUE(w.Seen("reward PlusCoin").empty());
  EXPECT_EQ(w.Seen("close").size(), 2u);
}

TEST(TestAdPresenter, WithoutAViewTheAdFailsToShow) {
  ServiceWorld w("duration=3");
  auto view = std::make_shared<FakeView>();
  w.ads->SetPresenter(std::make_shared<Brenvo::MainThreadAdPresenter>(w.mainThread, view));
  ASSERT_TRUE(w.RunUntil([&] { return w.facade->RewardAdAvailable(); }));
  // Drops the test's own reference while the presenter stays attached; the failure expected below
  // shows that the presenter does not keep the view alive.
  view.reset();
  w.facade->ShowRewardedAd(std::string(Product::Continue));
  w.RunFor(1);
  EXPECT_TRUE(w.capture.Contains("HandleRewardedAdFailedToShow: The test-ad viewer could not show the ad"));
}

}  // namespace
