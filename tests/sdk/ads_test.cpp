// The test-ads SDK: settings, load outcomes, the viewer behaviours and the presenter, with every
// event checked to arrive on the SDK's thread at its simulated time.
#include "engine/core/log.h"
#include "sdk/ads/ads_sdk.h"
#include "sdk/ads/banner_ad.h"
#include "sdk/ads/interstitial_ad.h"
#include "sdk/ads/native_ad.h"
#include "sdk/ads/rewarded_video.h"
#include "sdk/dispatch/scheduler.h"
#include "sdk/dispatch/worker.h"

#include "tests/sdk/test_support.h"
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace sdk::ads;

// Runs the test-ads SDK on a simulated clock and compares what its handlers saw with exact lists
// of events. Settings text is parsed first, and a fixture's Make builds the SDK from the result,
// so Make has to come before anything that uses the SDK or records an event. Handlers append an
// event, its time and a thread flag to one shared list; a test advances the loop, then takes the
// list, which also empties it for the next step. Without a presenter the viewer setting decides
// how a shown ad ends; with one, the test plays the user through the screen object it was handed.
TEST(AdsSettings, ReadsEveryKeyAndRejectsBadItemsInOneLine) {
  const AdsSettingsResult full = ParseAdsSettings(
      "fill=0.25,latency=0.5,fail_first=2,offline=1,viewer=close_early,duration=3,reward_order=close_first,"
      "seed=9");
  ASSERT_TRUE(full.ok()) << full.error;
  EXPECT_EQ(full.settings.fill, 0.25);
  EXPECT_EQ(full.settings.latency, 0.5);
  EXPECT_EQ(full.settings.failFirst, 2);
  EXPECT_TRUE(full.settings.offline);
  EXPECT_EQ(full.settings.viewer, Viewer::CloseEarly);
  EXPECT_EQ(full.settings.duration, 3.0);
  EXPECT_EQ(full.settings.rewardOrder, RewardOrder::CloseFirst);
  EXPECT_EQ(full.settings.seed, 9u);
  EXPECT_TRUE(ParseAdsSettings("").ok());

  // Each text is the start of the expected message, so the unknown-key entry need not list the
  // known keys in full. In fill=1,fill=0 both values are in range, which leaves the repetition as
  // the reason for the error. An empty item between two commas is an error, although a wholly
  // empty string is accepted above.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"fill=2", "ads setting fill=2: expected a number from 0 to 1"},
      {"fill=", "ads setting fill=: expected a number from 0 to 1"},
      {"latency=-1", "ads setting latency=-1: expected seconds from 0 to 3600"},
      {"fail_first=1.5", "ads setting fail_first=1.5: expected a whole number from 0"},
      {"offline=yes", "ads setting offline=yes: expected 0 or 1"},
      {"viewer=skip", "ads setting viewer=skip: expected watch, close_early or fail_show"},
      {"duration=0", "ads setting duration=0: expected seconds above 0, at most 600"},
      {"colour=red", "unknown ads setting 'colour' (known: fill, latency, fail_first"},
      {"fill=1,fill=0", "ads setting 'fill' is given twice"},
      {"fill=1,,latency=1", "ads setting '': expected key=value"},
      {"fill", "ads setting 'fill': expected key=value"},
  };
  for (const auto& [text, error] : bad) {
    const AdsSettingsResult result = ParseAdsSettings(text);
    EXPECT_FALSE(result.ok()) << text;
    // rfind with position 0 can match only at the start, so this is a prefix test: the message may
    // go on after the expected text but may not have anything before it.
    EXPECT_EQ(result.error.rfind(error, 0), 0u) << text << " -> " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.settings.fill, 1.0);  // defaults, not half-applied items
  }
}

// What the handlers saw: the event, its simulated time, and whether it came on the SDK's thread.
struct Seen {
  std::string event;
  double time;
  bool onSdkThread;
  bool operator==(const Seen& o) const {
    // Times are compared exactly, with no tolerance, so an expected time has to be the same double
    // that the scheduler reports.
    return event == o.event && time == o.time && onSdkThread == o.onSdkThread;
  }
};
// GoogleTest picks this up to print a failed comparison, for example {loaded @0.5}; the thread is
// mentioned only when it was the wrong one.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.event << " @" << s.time << (s.onSdkThread ? "" : " OFF-THREAD") << "}";
}

class AdsTest : public ::testing::Test {
 protected:
  // May be called again in one test to start over with other settings. The ASSERT leaves Make
  // alone, not the calling test, and in that case sdk_ keeps its former value.
  void Make(const std::string& settings) {
    const AdsSettingsResult parsed = ParseAdsSettings(settings);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // The new SDK is built before the assignment destroys the old one, so the two overlap unless
    // the caller has reset sdk_ first.
    sdk_ = std::make_unique<AdsSdk>(parsed.settings, sdk::MakeWorker("ads", loop.clock));
  }
  AdsSdk& Sdk() { return *sdk_; }

  // The event name is copied into the handler, which therefore stays valid after the caller's
  // string is gone; the fixture itself is captured by pointer and has to outlive the ad.
  std::function<void()> Note(std::string event) {
    return [this, event] { Record(event); };
  }
  // Joins the name and the message into one string, such as "failed:No fill", so errors can be
  // compared in the same list as plain events.
  std::function<void(const AdError&)> NoteError(std::string event) {
    return [this, event](const AdError& e) { Record(event + ":" + e.message); };
  }
  void Record(const std::string& event) {
    std::lock_guard lock(mutex_);
    // Time and thread are read here, inside the handler, because by the time a test calls Take the
    // clock has moved on.
    seen_.push_back({event, sdk_->GetScheduler().Now(), sdk_->IsSdkThread()});
  }
  std::vector<Seen> Take() {
    std::lock_guard lock(mutex_);
    // Hands over the list and leaves an empty one, so the next Take returns just what came after
    // this one.
    return std::exchange(seen_, {});
  }

  // No handler here notes a failed show; the interstitial test looks for that in the log instead.
  std::unique_ptr<InterstitialAd> NewInterstitial() {
    auto ad = std::make_unique<InterstitialAd>(Sdk(), "test-interstitial");
    ad->OnLoaded += Note("loaded");
    ad->OnFailedToLoad += NoteError("failed");
    ad->OnOpening += Note("opening");
    ad->OnClosed += Note("closed");
    ad->OnLeavingApplication += Note("left");
    return ad;
  }
  std::unique_ptr<RewardedVideo> NewRewarded() {
    auto ad = std::make_unique<RewardedVideo>(Sdk(), "test-rewarded");
    ad->OnLoaded += Note("loaded");
    ad->OnFailedToLoad += NoteError("failed");
    ad->OnOpening += Note("opening");
    ad->OnFailedToShow += NoteError("failed to show");
    ad->OnEarnedReward += [this](const Reward& r) {
      // The cast drops the fraction that to_string would print for a floating-point amount, giving
      // "earned test_reward 1".
      Record("earned " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
    };
    ad->OnClosed += Note("closed");
    return ad;
  }

  // Members are destroyed in reverse order of declaration, so this has to stay above sdk_, whose
  // worker is built on loop.clock.
  sdk_test::SimLoop loop;  // outlives the SDK
  engine::LogCapture log;
  std::unique_ptr<AdsSdk> sdk_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

TEST_F(AdsTest, InitialisationCompletesOnTheSdkThreadAfterTheLatency) {
  Make("latency=0.5");
  std::optional<InitStatus> status;
  Sdk().Initialize([&](const InitStatus& s) {
    status = s;
    Record("initialised");
  });
  // Runs past the latency on purpose: the recorded 0.5 then shows when the callback ran, not when
  // the run ended.
  loop.RunFor(1.0);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->ready);
  EXPECT_EQ(Take(), (std::vector<Seen>{{"initialised", 0.5, true}}));
}

TEST_F(AdsTest, LoadOutcomesFollowFillFailFirstAndOffline) {
  struct Case {
    std::string settings;
    std::vector<std::string> outcomes;  // of four loads in a row
  };
  const std::string noFill = "failed:No fill";
  const std::string offline = "failed:Network error: the test-ads SDK is offline";
  // The last case sets both offline and fail_first, and expects the offline error even for the
  // first load, so being offline takes precedence over a forced failure.
  const std::vector<Case> cases = {
      {"fill=1", {"loaded", "loaded", "loaded", "loaded"}},
      {"fill=0", {noFill, noFill, noFill, noFill}},
      {"fail_first=2",
       {"failed:Internal error: forced failure 1 of 2", "failed:Internal error: forced failure 2 of 2",
        "loaded", "loaded"}},
      {"offline=1,fail_first=1", {offline, offline, offline, offline}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // A fresh SDK for each case restarts the fail_first count, while the loop's time runs on from
    // case to case. That is why the expected times below are relative to the moment of the load.
    Make(c.settings + ",latency=0.5");
    auto ad = NewInterstitial();
    for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
      const double asked = loop.now;
      ad->Load(AdRequest::Builder().AddTestDevice("DEVICE").Build());
      // Slightly longer than the latency of 0.5, so exactly one answer falls into each round.
      loop.RunFor(0.6);
      const std::vector<Seen> seen = Take();
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0], (Seen{c.outcomes[i], asked + 0.5, true}));
      // In the fill=1 case the second to fourth loads are made while an ad is already loaded; they
      // still report "loaded" and leave the ad ready.
      EXPECT_EQ(ad->IsLoaded(), c.outcomes[i] == "loaded");
    }
    // The ad was built on this SDK, so it goes first.
    ad.reset();
    sdk_.reset();
  }
}

TEST_F(AdsTest, FailFirstCountsEachAdKindOnItsOwn) {
  // With one count shared by all kinds, only the first of the six loads would fail. A count per
  // kind makes all three loads of round 0 fail and all three of round 1 succeed.
  Make("fail_first=1,latency=0");
  auto interstitial = NewInterstitial();
  auto rewarded = NewRewarded();
  auto loader = NativeAdLoader::Builder(Sdk(), "test-native").ForUnifiedNativeAds().Build();
  std::shared_ptr<NativeAd> native;
  loader->OnNativeAdLoaded += [&](const std::shared_ptr<NativeAd>& ad) {
    native = ad;
    Record("native loaded");
  };
  loader->OnFailedToLoad += NoteError("native failed");
  for (int round = 0; round < 2; ++round) {
    interstitial->Load({});
    rewarded->Load({});
    loader->Load({});
    loop.Frame();
  }
  std::vector<std::string> events;
  for (const Seen& s : Take()) events.push_back(s.event);
  const std::string forced = "failed:Internal error: forced failure 1 of 1";
  EXPECT_EQ(events, (std::vector<std::string>{forced, forced, "native " + forced, "loaded", "loaded",
                                              "native loaded"}));
  ASSERT_TRUE(native);
  EXPECT_TRUE(native->IsTestAd());
  // This was the second native load but is ad number 1: the forced failure used up no number.
  EXPECT_EQ(native->Headline(), "Test Ad: native ad 1");
}

TEST_F(AdsTest, NativeAdsStillHeldAreNeverServedAgainAndLoadsAnswerInTheOrderAsked) {
  Make("latency=0.25");
  auto first = NativeAdLoader::Builder(Sdk(), "unit-a").ForUnifiedNativeAds().Build();
  auto second = NativeAdLoader::Builder(Sdk(), "unit-b").ForUnifiedNativeAds().Build();
  // Holding the shared pointers is what keeps the SDK from reusing these ads; clearing the list
  // further down gives them back.
  std::vector<std::shared_ptr<NativeAd>> held;
  const auto keep = [&](const std::shared_ptr<NativeAd>& ad) {
    held.push_back(ad);
    Record(ad->AdUnitId() + " " + ad->Headline());
  };
  first->OnNativeAdLoaded += keep;
  second->OnNativeAdLoaded += keep;
  // More loads in one frame than the SDK keeps spare ads, on two loaders, every ad kept.
  for (int i = 0; i < 3; ++i) {
    // The loads alternate between the loaders, so the expected list shows both that answers keep
    // this order and that the two loaders share one numbering.
    first->Load({});
    second->Load({});
  }
  for (int f = 0; f < 30; ++f) loop.Frame();  // past the latency
  std::vector<std::string> events;
  for (const Seen& s : Take()) events.push_back(s.event);
  EXPECT_EQ(events, (std::vector<std::string>{"unit-a Test Ad: native ad 1", "unit-b Test Ad: native ad 2",
                                              "unit-a Test Ad: native ad 3", "unit-b Test Ad: native ad 4",
                                              "unit-a Test Ad: native ad 5", "unit-b Test Ad: native ad 6"}));
  ASSERT_EQ(held.size(), 6u);
  // Dropped ads are served again as new ones; a kept one keeps its own texts.
  const std::shared_ptr<NativeAd> kept = held.back();
  // Releases five of the six ads; the sixth is still held through kept.
  held.clear();
  for (int i = 0; i < 5; ++i) first->Load({});
  for (int f = 0; f < 30; ++f) loop.Frame();  // past the latency
  ASSERT_EQ(held.size(), 5u);
  // Compares pointers: none of the new ads may be the object that is still held.
  for (const auto& ad : held) EXPECT_NE(ad, kept);
  // Six ads were served before and five now, so the last one is number 11.
  EXPECT_EQ(held.back()->Headline(), "Test Ad: native ad 11");
  EXPECT_EQ(held.back()->AdUnitId(), "unit-a");
  EXPECT_EQ(kept->Headline(), "Test Ad: native ad 6");
  EXPECT_EQ(kept->AdUnitId(), "unit-b");
}

// The settings leave fill at its default of 1, so these failures come from the requests themselves
// and not from a lack of fill.
TEST_F(AdsTest, InvalidRequestsFailWhateverTheFill) {
  Make("latency=0");
  InterstitialAd noUnit(Sdk(), "");
  noUnit.OnFailedToLoad += NoteError("failed");
  auto loader = NativeAdLoader::Builder(Sdk(), "test-native").Build();  // asks for no format
  loader->OnFailedToLoad += NoteError("native failed");
  noUnit.Load({});
  loader->Load({});
  loop.Frame();
  std::vector<std::string> events;
  for (const Seen& s : Take()) events.push_back(s.event);
  EXPECT_EQ(events,
            (std::vector<std::string>{"failed:Invalid request: the ad unit id is empty",
                                      "native failed:Invalid request: the loader asks for no ad format"}));
}

TEST_F(AdsTest, TheHeadlessViewerPlaysARewardedVideoAsTheSettingsSay) {
  struct Case {
    std::string settings;
    std::vector<std::pair<std::string, double>> events;  // after the show, with seconds since it
  };
  const std::string earned = "earned test_reward 1";
  // With a duration of 4, a watched ad earns and closes at 4 seconds, and reward_order changes
  // only which of the two is reported first. Closing early happens at 2 seconds, before the
  // countdown ends, and earns nothing. A failed show reports neither an opening nor a closing.
  const std::vector<Case> cases = {
      {"viewer=watch", {{"opening", 0}, {earned, 4}, {"closed", 4}}},
      {"viewer=watch,reward_order=close_first", {{"opening", 0}, {"closed", 4}, {earned, 4}}},
      {"viewer=close_early", {{"opening", 0}, {"closed", 2}}},
      {"viewer=fail_show", {{"failed to show:The test-ad viewer could not show the ad", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Make(c.settings + ",duration=4,latency=0.5");
    auto ad = NewRewarded();
    ad->Load({});
    loop.RunFor(1.0);
    // Checks that the load gave one event and also removes it, so the next Take starts with the
    // show.
    ASSERT_EQ(Take().size(), 1u);
    ASSERT_TRUE(ad->IsLoaded());
    const double shown = loop.now;
    ad->Show();
    // Checked before the loop runs again: Show uses up the ad at once, not when the viewer opens
    // or closes.
    EXPECT_FALSE(ad->IsLoaded());  // shown once
    loop.RunFor(10.0);
    std::vector<Seen> expected;
    for (const auto& [event, after] : c.events) expected.push_back({event, shown + after, true});
    EXPECT_EQ(Take(), expected);

    const double again = loop.now;
    ad->Show();  // nothing loaded any more
    loop.Frame();
    EXPECT_EQ(Take(), (std::vector<Seen>{{"failed to show:The ad has not loaded", again, true}}));
    ad.reset();
    sdk_.reset();
  }
}

TEST_F(AdsTest, AnInterstitialClosesAfterTheCountdownOrFailsWithAWarning) {
  Make("viewer=watch,duration=5,latency=0");
  auto ad = NewInterstitial();
  ad->Show();  // before any load
  loop.Frame();
  EXPECT_EQ(log.Count("test ads: interstitial test-interstitial not shown: The ad has not loaded"), 1);
  ad->Load({});
  loop.Frame();
  ASSERT_TRUE(ad->IsLoaded());
  // Drops the "loaded" event, so the comparison below covers the show alone.
  Take();
  const double shown = loop.now;
  ad->Show();
  loop.RunFor(6.0);
  EXPECT_EQ(Take(), (std::vector<Seen>{{"opening", shown, true}, {"closed", shown + 5, true}}));

  // Released before Make replaces the SDK it was built on.
  ad.reset();
  Make("viewer=fail_show,latency=0");
  ad = NewInterstitial();
  ad->Load({});
  loop.Frame();
  Take();
  ad->Show();
  loop.RunFor(6.0);
  // A show that fails gives an interstitial's handlers nothing, neither opening nor closed; the
  // warning checked next is the trace it leaves.
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(log.Count("not shown: The test-ad viewer could not show the ad"), 1);
}

TEST_F(AdsTest, EventsComeOnTheSdkThreadAndReachTheMainThreadWhenTheQueueDrains) {
  Make("latency=0.5");
  auto ad = NewRewarded();
  std::vector<std::thread::id> handledOn;
  ad->OnLoaded += [&] {
    // What the game's ad service does: hand the event to the main thread.
    loop.mainThread.Post([&] { handledOn.push_back(std::this_thread::get_id()); });
  };
  ad->Load({});
  // Advances the clock alone, without a frame of the loop, so the SDK's event fires while the main
  // thread's queue stays full until Drain.
  loop.clock.RunUntil(0.5);
  EXPECT_EQ(Take(), (std::vector<Seen>{{"loaded", 0.5, true}}));
  EXPECT_TRUE(handledOn.empty());
  EXPECT_EQ(loop.mainThread.Pending(), 1u);
  loop.mainThread.Drain();
  EXPECT_EQ(handledOn, (std::vector<std::thread::id>{std::this_thread::get_id()}));
}

TEST_F(AdsTest, ADestroyedAdHearsNothingMoreEvenFromItsOwnHandler) {
  Make("latency=0.5");
  auto pending = NewInterstitial();
  pending->Load({});
  // Had this ad still been heard, a second "loaded" at 0.5 would stand in the list below.
  pending.reset();  // before the answer
  std::unique_ptr<RewardedVideo> self = NewRewarded();
  // Handlers run in the order they were added: "loaded" is noted first, then this one destroys the
  // ad, and "second handler" must no longer run although it belongs to the same event.
  self->OnLoaded += [&] { self.reset(); };  // destroys itself in a handler
  self->OnLoaded += Note("second handler");
  self->Load({});
  loop.RunFor(1.0);
  EXPECT_EQ(Take(), (std::vector<Seen>{{"loaded", 0.5, true}}));
  EXPECT_EQ(self, nullptr);
}

// A stand-in for the game's UI: records what it is asked, and lets the test act as the player.
class RecordingPresenter : public AdPresenter {
 public:
  // Returning true tells the SDK that the ad is on screen. The screen is kept so that the test can
  // report the player's actions through it.
  bool Present(AdKind kind, double seconds, std::shared_ptr<AdScreen> screen) override {
    std::lock_guard lock(mutex);
    calls.push_back(std::string("present ") + AdKindName(kind) + " " +
                    std::to_string(static_cast<int>(seconds)));
    last = std::move(screen);
    return true;
  }
  // The size is ignored; unit and position are enough to tell the calls apart.
  void ShowBanner(const std::string& unit, BannerSize, BannerPosition position,
                  std::shared_ptr<AdScreen> screen) override {
    std::lock_guard lock(mutex);
    calls.push_back("show banner " + unit + (position == BannerPosition::Bottom ? " bottom" : " top"));
    last = std::move(screen);
  }
  void HideBanner(const std::string& unit) override {
    std::lock_guard lock(mutex);
    calls.push_back("hide banner " + unit);
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
  // The screen from the latest Present or ShowBanner, or null before either; hiding a banner does
  // not clear it.
  std::shared_ptr<AdScreen> Screen() {
    std::lock_guard lock(mutex);
    return last;
  }

 private:
  std::mutex mutex;
  std::vector<std::string> calls;
  std::shared_ptr<AdScreen> last;
};

TEST_F(AdsTest, ThePresenterReportsThePlayersActionsAndClosingEarlyEarnsNothing) {
  Make("duration=5,latency=0");
  auto presenter = std::make_shared<RecordingPresenter>();
  Sdk().SetPresenter(presenter);
  auto ad = NewRewarded();

  // Watched to the end; the late and repeated reports change nothing.
  ad->Load({});
  loop.Frame();
  Take();
  ad->Show();
  loop.Frame();
  EXPECT_EQ(presenter->Calls(), (std::vector<std::string>{"present rewarded 5"}));
  const std::shared_ptr<AdScreen> watched = presenter->Screen();
  // The countdown ends before the close, so the reward is earned; the second call of each must add
  // neither another reward nor another closing.
  watched->CountdownEnded();
  watched->CountdownEnded();
  watched->Closed();
  watched->Closed();
  loop.Frame();
  std::vector<std::string> events;
  for (const Seen& s : Take()) events.push_back(s.event);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "earned test_reward 1", "closed"}));

  // Closed before the countdown ended.
  ad->Load({});
  loop.Frame();
  Take();
  ad->Show();
  loop.Frame();
  const std::shared_ptr<AdScreen> early = presenter->Screen();
  early->Closed();
  // Arrives after the close and so must not earn the reward any more.
  early->CountdownEnded();
  loop.Frame();
  events.clear();
  for (const Seen& s : Take()) events.push_back(s.event);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
}

TEST_F(AdsTest, ABannerShowsWhenLoadedUnlessHiddenAndReportsClicks) {
  Make("latency=0.5");
  auto presenter = std::make_shared<RecordingPresenter>();
  Sdk().SetPresenter(presenter);
  auto banner =
      std::make_unique<BannerAd>(Sdk(), "test-banner", BannerSize::Standard, BannerPosition::Bottom);
  banner->OnLoaded += Note("loaded");
  banner->OnOpening += Note("opening");
  banner->OnLeavingApplication += Note("left");
  banner->OnClosed += Note("closed");
  banner->Load({});
  // Load alone puts the banner on screen once it has loaded; no Show is needed the first time.
  loop.RunFor(1.0);
  EXPECT_EQ(presenter->Calls(), (std::vector<std::string>{"show banner test-banner bottom"}));
  // One click accounts for the opening, left and closed events expected below.
  presenter->Screen()->Clicked();
  banner->Hide();
  loop.Frame();
  // Shows the banner again without a new load, which is why "loaded" appears once in the events.
  banner->Show();
  loop.Frame();
  // Destroying a visible banner also takes it off the screen; the frame after it lets the hide
  // call reach the presenter.
  banner.reset();
  loop.Frame();
  EXPECT_EQ(presenter->Calls(),
            (std::vector<std::string>{"hide banner test-banner", "show banner test-banner bottom",
                                      "hide banner test-banner"}));
  std::vector<std::string> events;
  for (const Seen& s : Take()) events.push_back(s.event);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "left", "closed"}));

  // Hidden before it loads: it stays off the screen.
  auto hidden = std::make_unique<BannerAd>(Sdk(), "test-banner", BannerSize::Standard, BannerPosition::Top);
  hidden->Hide();
  hidden->Load({});
  loop.RunFor(1.0);
  // What matters is that no show call appears: the Hide made before the load still holds when the
  // ad arrives.
  EXPECT_EQ(presenter->Calls(),
            (std::vector<std::string>{"hide banner test-banner", "hide banner test-banner"}));
}

TEST_F(AdsTest, TheSameSeedGivesTheSameFillPattern) {
  auto pattern = [&](const std::string& settings) {
    // Each call builds a new SDK, so the random sequence starts again from the seed instead of
    // carrying on from the previous pattern.
    Make(settings + ",latency=0");
    auto ad = NewInterstitial();
    std::string outcomes;
    for (int i = 0; i < 24; ++i) {
      ad->Load({});
      loop.Frame();
      for (const Seen& s : Take()) outcomes += s.event == "loaded" ? 'L' : 'n';
    }
    ad.reset();
    sdk_.reset();
    return outcomes;
  };
  const std::string first = pattern("fill=0.5,seed=3");
  EXPECT_EQ(first.size(), 24u);
  // Both outcomes have to occur, otherwise two equal patterns would say nothing about the seed.
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('n'), std::string::npos);
  EXPECT_EQ(pattern("fill=0.5,seed=3"), first);
  EXPECT_NE(pattern("fill=0.5,seed=4"), first);
}

}  // namespace
