// The in-game test-ad screen driven by the real test-ads SDK on a simulated clock, through the
// main-thread hand-off as the program has it: the countdown and the reward, closing early, the
// interstitial's late close, the banner bar, the bots' auto-close, and the screen's object going away.
#include "game/screens/test_ad_screen.h"

#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/text.h"
#include "game/screens/gameplay_screen_builder.h"
#include "game/screens/ui_builder.h"
#include "game/services/test_ad_presenter.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/ads_settings.h"
#include "sdk/ads/banner_ad.h"
#include "sdk/ads/interstitial_ad.h"
#include "sdk/ads/rewarded_video.h"
#include "sdk/dispatch/clock.h"
#include "sdk/dispatch/main_thread_queue.h"
#include "sdk/dispatch/worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using sdk::ads::AdKind;
constexpr float kFrame = 1.0f / 60.0f;
// 5 s at 60 frames a second is 300 frames; it must change together with the default settings
// string of AdRig.
constexpr int kCountdownFrames = 300;  // the 5 s of "duration=5"

// The SDK (events recorded with their simulated time) and an engine whose frames pump it, with the
// screen in the project scene and a game scene under it whose full-screen button would take any touch.
class AdRig {
 public:
  struct Seen {
    std::string event;
    double time;
  };

  explicit AdRig(const std::string& settings = "duration=5,latency=0") {
    const auto parsed = sdk::ads::ParseAdsSettings(settings);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    sdk = std::make_unique<sdk::ads::AdsSdk>(parsed.settings, sdk::MakeWorker("ads", clock));
    eng = std::make_unique<engine::Engine>();
    eng->AddPreFrameHook([this] {
      // The clock runs first and the queue is drained after it, so that what the SDK hands over in
      // this step reaches the screen before the same frame's updates; the other way round it would
      // arrive a frame late.
      clock.RunUntil(eng->time().unscaledTime + kFrame);
      mainThread.Drain();
    });
    // Both scenes share one builder, so each load points gameButton at the new scene's button and
    // the old pointer must not be kept.
    for (const char* name : {"Game", "Other"})
      eng->RegisterScene(name, [this](engine::Scene& s) {
        engine::GameObject& canvas = BuildScreensCanvas(s, "Screens");
        gameButton = &UiBuilder::Button(s, "Everywhere", canvas, {0.5f, 0.5f}, {1080, 1920}, {0, 0}, "");
      });
    eng->LoadScene("Game");
    view = Brenvo::TestAdScreen::Create(*eng);
    sdk->SetPresenter(std::make_shared<Brenvo::MainThreadAdPresenter>(mainThread, view));
    Frame();
  }

  void Frame() { eng->Tick(kFrame); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Delivers what the screen has reported so far, without moving the clock (so without a frame).
  void Settle() { clock.RunUntil(clock.Now()); }

  // The event name is copied into the callback, but the rig is held by pointer: an ad that carries
  // a note has to go before the rig, which the tests ensure by declaring the ad after it.
  std::function<void()> Note(std::string event) {
    return [this, event] {
      std::lock_guard lock(mutex_);
      seen_.push_back({event, clock.Now()});
    };
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Seen& s : seen_) names.push_back(s.event);
    return names;
  }
  // Gives the first occurrence, or -1 when the event was never seen; Forget() makes a later
  // occurrence the first again.
  double TimeOf(const std::string& event) {
    std::lock_guard lock(mutex_);
    for (const Seen& s : seen_)
      if (s.event == event) return s.time;
    return -1;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

  std::unique_ptr<sdk::ads::RewardedVideo> Rewarded() {
    auto ad = std::make_unique<sdk::ads::RewardedVideo>(*sdk, "test-rewarded");
    ad->OnOpening += Note("opening");
    // This event passes an argument that the callback from Note does not take, so the callback is
    // made and called on the spot.
    ad->OnEarnedReward += [this](const sdk::ads::Reward&) { Note("earned")(); };
    ad->OnClosed += Note("closed");
    ad->OnFailedToShow += [this](const sdk::ads::AdError&) { Note("failed to show")(); };
    return ad;
  }
  // Loads and shows `ad`; true once the screen is open (the frame it opened in has run).
  template <class Ad>
  bool LoadAndOpen(Ad& ad) {
    // With latency=0 two frames are enough for the load to come back. Show also goes through the
    // hand-off, so the screen opens in the frame after the call and not inside it.
    ad.Load({});
    Frames(2);
    if (!ad.IsLoaded()) return false;
    ad.Show();
    Frame();
    return view->IsOpen();
  }

  // Valid only while the screen's object lives: view->ui() is null once that object has been
  // destroyed, and this would dereference it.
  Brenvo::TestAdScreenUi& ui() { return *view->ui(); }
  std::string Text(const engine::Text* t) { return t ? t->text() : "<none>"; }
  // What a touch at the middle of the screen would land on.
  engine::GameObject* UnderTheFinger() { return engine::RaycastUi(*eng, {540, 960}); }
  bool ScreenTakesTouches() {
    engine::GameObject* hit = UnderTheFinger();
    return hit && hit->IsDescendantOf(ui().gameObject());
  }

  // Members are destroyed from the last to the first, so the clock and the queue, which the SDK
  // and the frame hook use, are declared before both.
  sdk::SimClock clock;
  sdk::MainThreadQueue mainThread;
  std::unique_ptr<sdk::ads::AdsSdk> sdk;
  std::unique_ptr<engine::Engine> eng;  // goes before the SDK whose hand-off it pumps
  std::shared_ptr<Brenvo::TestAdScreen> view;
  engine::Button* gameButton = nullptr;

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

TEST(TestAdScreen, ARewardedVideoEarnsWhenItsCountdownEndsAndStaysOpenUntilClosed) {
  AdRig rig;
  auto video = rig.Rewarded();
  ASSERT_TRUE(rig.LoadAndOpen(*video));
  Brenvo::TestAdScreenUi& ui = rig.ui();
  EXPECT_TRUE(ui.panel->activeInHierarchy());
  EXPECT_EQ(ui.gameObject().GetComponent<engine::Canvas>()->sortingOrder(), Brenvo::kTestAdSortingOrder);
  auto* mark = ui.panel->FindDescendant("Safe/TestAdMark")->GetComponent<engine::Text>();
  auto* notice = ui.panel->FindDescendant("Safe/Notice")->GetComponent<engine::Text>();
  EXPECT_EQ(rig.Text(mark), "TEST AD");
  EXPECT_EQ(rig.Text(notice), "This is a test advertisement");
  EXPECT_EQ(rig.Text(ui.kindLabel), "Rewarded video");
  EXPECT_EQ(rig.Text(ui.countdownLabel), "Reward in 5");
  EXPECT_TRUE(ui.closeButton->gameObject().activeInHierarchy()) << "a video may be closed at any time";
  EXPECT_TRUE(rig.ScreenTakesTouches()) << "the game below must not react";

  // A paused game and a scene load change nothing: the countdown runs on unscaled time.
  rig.eng->time().timeScale = 0;
  // The screen lives in the project scene and so outlasts the load, while gameButton now belongs
  // to "Other"; the touch check at the end compares with that new button.
  rig.eng->LoadScene("Other");
  // 299 frames are about 4.98 s, and the remaining 0.02 s still reads as 1 because the label
  // rounds up. The frame the screen opened in does not count towards the 300.
  rig.Frames(kCountdownFrames - 1);
  // The screen reports during a frame, after that frame's hook has run, so its report would wait
  // for the next one. Without this call the check for no early reward could pass while a reward
  // was still on its way.
  rig.Settle();
  EXPECT_EQ(rig.Text(ui.countdownLabel), "Reward in 1");
  EXPECT_FALSE(ui.CountdownOver());
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening"})) << "no reward before 5 s";

  rig.Frame();
  rig.Settle();
  EXPECT_TRUE(ui.CountdownOver());
  EXPECT_EQ(rig.Text(ui.countdownLabel), "Reward earned");
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "earned"}));
  EXPECT_NEAR(rig.TimeOf("earned") - rig.TimeOf("opening"), 5.0, 1e-6) << "SDK time from the opening";

  rig.Frames(120);
  EXPECT_TRUE(rig.view->IsOpen()) << "it waits for the player";
  EXPECT_TRUE(rig.view->Close());
  EXPECT_FALSE(rig.view->IsOpen());
  EXPECT_FALSE(ui.panel->activeSelf());
  EXPECT_FALSE(rig.view->Close()) << "nothing left to close";
  // Close() shuts the screen at once, but the ad's closed event comes through the simulated clock,
  // which this frame moves on.
  rig.Frame();
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "earned", "closed"}));
  EXPECT_EQ(rig.UnderTheFinger(), &rig.gameButton->gameObject()) << "touches reach the game again";
}

TEST(TestAdScreen, ClosingARewardedVideoEarlyEarnsNothing) {
  struct Case {
    const char* how;
    int framesWatched;
    bool pressTheButton;
  };
  // 294 frames are 4.9 s, six short of the 300 that earn the reward; 0 frames closes right after
  // the opening frame.
  for (const Case& c : {Case{"Close() after 1 s", 60, false}, Case{"the button after 4.9 s", 294, true},
                        Case{"the button at once", 0, true}}) {
    SCOPED_TRACE(c.how);
    AdRig rig;
    auto video = rig.Rewarded();
    ASSERT_TRUE(rig.LoadAndOpen(*video));
    rig.Frames(c.framesWatched);
    if (c.pressTheButton)
      rig.ui().closeButton->Press();
    else
      EXPECT_TRUE(rig.view->Close());
    EXPECT_FALSE(rig.view->IsOpen());
    // Runs well past the moment the countdown would have ended, so a reward still pending after
    // the close would show up as an extra event.
    rig.Frames(kCountdownFrames + 60);
    EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "closed"}));
  }
}

TEST(TestAdScreen, AnInterstitialOffersItsCloseOnlyWhenTheCountdownEnds) {
  AdRig rig;
  sdk::ads::InterstitialAd ad(*rig.sdk, "test-interstitial");
  ad.OnOpening += rig.Note("opening");
  ad.OnClosed += rig.Note("closed");
  ASSERT_TRUE(rig.LoadAndOpen(ad));
  Brenvo::TestAdScreenUi& ui = rig.ui();
  EXPECT_EQ(rig.Text(ui.kindLabel), "Interstitial");
  EXPECT_EQ(rig.Text(ui.countdownLabel), "5");
  EXPECT_FALSE(ui.closeButton->gameObject().activeInHierarchy());
  // The refusal is in Close() itself and not just in the hidden button, so code cannot cut an
  // interstitial short either.
  EXPECT_FALSE(rig.view->Close());
  ui.closeButton->Press();  // a hidden button does nothing
  rig.Frames(kCountdownFrames - 1);
  EXPECT_EQ(rig.Text(ui.countdownLabel), "1");
  EXPECT_FALSE(ui.closeButton->gameObject().activeInHierarchy());
  EXPECT_FALSE(rig.view->Close());
  EXPECT_TRUE(rig.view->IsOpen());

  rig.Frame();
  EXPECT_TRUE(ui.closeButton->gameObject().activeInHierarchy());
  ui.closeButton->Press();
  EXPECT_FALSE(rig.view->IsOpen());
  rig.Frame();
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "closed"}));
}

TEST(TestAdScreen, TheBannerBarFollowsShowAndHideAndPassesOnClicks) {
  AdRig rig("latency=0");
  // Held by pointer so that the test can destroy the banner while the rig lives on.
  auto banner = std::make_unique<sdk::ads::BannerAd>(*rig.sdk, "test-banner", sdk::ads::BannerSize::Standard,
                                                     sdk::ads::BannerPosition::Bottom);
  banner->OnOpening += rig.Note("opening");
  banner->OnLeavingApplication += rig.Note("left");
  banner->OnClosed += rig.Note("closed");
  Brenvo::TestAdScreenUi& ui = rig.ui();
  EXPECT_FALSE(ui.banner->activeInHierarchy());
  // Loading alone brings the bar up; Show() is needed only after a Hide().
  banner->Load({});
  rig.Frames(2);
  ASSERT_TRUE(ui.BannerShown());
  EXPECT_TRUE(ui.banner->activeInHierarchy());
  auto& rt = *ui.banner->GetComponent<engine::RectTransform>();
  // Both anchors lie on the bottom edge, from x 0 to x 1, so the bar spans the full width; with
  // the pivot at y 0 its height in sizeDelta grows upwards from that edge.
  EXPECT_EQ(rt.anchorMin(), glm::vec2(0, 0));
  EXPECT_EQ(rt.anchorMax(), glm::vec2(1, 0));
  EXPECT_EQ(rt.pivot().y, 0.0f);
  EXPECT_GT(rt.sizeDelta().y, 0.0f);
  EXPECT_NE(ui.banner->parent()->GetComponent<engine::SafeArea>(), nullptr) << "kept inside the safe area";
  EXPECT_EQ(rig.Text(ui.banner->FindChild("Mark")->GetComponent<engine::Text>()), "Test banner");
  EXPECT_FALSE(rig.ScreenTakesTouches()) << "the bar leaves the rest of the screen to the game";

  rig.view->HideBanner("another-unit");
  EXPECT_TRUE(ui.banner->activeInHierarchy()) << "another unit's hide";
  ui.banner->GetComponent<engine::Button>()->Press();
  rig.Frame();
  // All three events come from the one press: the list has not been cleared since the banner was
  // made, so loading and showing it raised none of them.
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "left", "closed"}));

  banner->Hide();
  rig.Frame();
  EXPECT_FALSE(ui.banner->activeInHierarchy());
  banner->Show();
  rig.Frame();
  EXPECT_TRUE(ui.banner->activeInHierarchy());
  banner.reset();
  rig.Frame();
  EXPECT_FALSE(ui.banner->activeInHierarchy()) << "a destroyed banner goes";
}

TEST(TestAdScreen, WithAutoCloseItClosesItselfAfterTheCountdown) {
  AdRig rig;
  rig.view->SetAutoClose(true, 1.0f);
  auto video = rig.Rewarded();
  ASSERT_TRUE(rig.LoadAndOpen(*video));
  // The delay starts when the countdown ends: 300 frames plus 60 for the 1.0 s, so the screen is
  // still open after 359 and closes on the 360th.
  rig.Frames(kCountdownFrames + 59);
  EXPECT_TRUE(rig.view->IsOpen());
  rig.Frame();
  EXPECT_FALSE(rig.view->IsOpen());
  rig.Frame();
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "earned", "closed"}));

  // An interstitial too: its close comes by itself.
  sdk::ads::InterstitialAd ad(*rig.sdk, "test-interstitial");
  // The auto-close setting belongs to the screen and not to one ad, so it still holds for this
  // second one.
  ASSERT_TRUE(rig.LoadAndOpen(ad));
  rig.Frames(kCountdownFrames + 60);
  EXPECT_FALSE(rig.view->IsOpen());
}

TEST(TestAdScreen, WhenTheScreensObjectGoesAnOpenAdIsClosedAndLaterOnesCloseAtOnce) {
  AdRig rig;
  auto video = rig.Rewarded();
  ASSERT_TRUE(rig.LoadAndOpen(*video));
  // The view is a shared object that outlives the destroyed game object; it has to report the
  // close itself, or the SDK would wait on an ad that nobody can shut.
  rig.eng->Destroy(rig.ui().gameObject());
  rig.Frames(2);
  EXPECT_EQ(rig.view->ui(), nullptr);
  EXPECT_FALSE(rig.view->IsOpen());
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "closed"}));

  // Clears the first ad's events, as the second showing must yield the same pair and could not be
  // told from them.
  rig.Forget();
  video->Load({});
  rig.Frames(2);
  video->Show();
  rig.Frames(2);
  EXPECT_EQ(rig.Events(), (std::vector<std::string>{"opening", "closed"})) << "it must not hang open";
  // Called on the view directly, with no object left to draw on: the call has to return without
  // touching the missing bar.
  rig.view->ShowBanner("test-banner", sdk::ads::BannerSize::Standard, sdk::ads::BannerPosition::Bottom,
                       nullptr);
  EXPECT_FALSE(rig.view->Close());
}

}  // namespace
