// The ad service behind the facade, on the test-ads SDK and a simulated clock: the rewarded flow,
// the load-retry waits, the native stack, the hand-off of events and signals to the main thread,
// and the facade's fall-back without an ad service.
#include "game/services/ads_base.h"

#include "game/core/const.h"
#include "game/services/ads_manager.h"
#include "sdk/ads/native_ad.h"

#include "tests/game/services/service_world.h"
#include <gtest/gtest.h>

namespace {

using servicetest::ServiceWorld;

// Plays one show of `product` once a video has loaded, then lets `afterSeconds` pass.
void ShowWhenLoaded(ServiceWorld& w, const std::string& product, double afterSeconds = 12) {
  // A failed ASSERT leaves this helper but not the test that called it. The default 12 s covers a
  // 2 s video, its close and the frames that deliver the signals.
  ASSERT_TRUE(w.RunUntil([&] { return w.facade->RewardAdAvailable(); })) << "no rewarded video loaded";
  w.facade->ShowRewardedAd(product);
  EXPECT_TRUE(w.facade->IsShowingAds());
  w.RunFor(afterSeconds);
}

// Earning and closing can reach the service in either order, and the reward needs both. With
// earn_first the close completes the pair; with close_first the earning does. The reward signal
// follows one frame after whichever came second, through the hand-off to the main thread.
TEST(AdsRewarded, TheRewardComesOnceBothOutcomesArrivedInEitherOrderOneFrameLaterOnTheMainThread) {
  struct Case {
    const char* settings;
    const char* second;  // the outcome whose handling grants the reward
  };
  for (const Case c : {Case{"duration=2,reward_order=earn_first", "rewarded closed"},
                       Case{"duration=2,reward_order=close_first", "reward earned"}}) {
    SCOPED_TRACE(c.settings);
    ServiceWorld w(c.settings);
    ShowWhenLoaded(w, std::string(Product::Continue));
    const auto rewards = w.Seen("reward Continue");
    ASSERT_EQ(rewards.size(), 1u);
    ASSERT_EQ(w.Count(c.second), 1);
    EXPECT_EQ(rewards[0].frame, w.Ad(c.second)[0].frame + 1) << "one frame after the second outcome";
    EXPECT_TRUE(rewards[0].onMainThread);
    const auto closes = w.Seen("close");
    ASSERT_EQ(closes.size(), 1u);
    // The close signal depends on the close alone, so it comes one frame after it in both orders,
    // even when the reward still waits for the earning.
    EXPECT_EQ(closes[0].frame, w.Ad("rewarded closed")[0].frame + 1);
    EXPECT_TRUE(closes[0].onMainThread);
    EXPECT_TRUE(
        w.capture.Contains("HandleRewardedAdRewarded, amount = 1 type = test_reward ProductId = Continue"));
    EXPECT_EQ(w.Count("rewarded requested"), 2) << "the next video is asked for after the close";
  }
}

TEST(AdsRewarded, ShowingFlagClearsTenSecondsAfterTheClose) {
  ServiceWorld w("duration=2");
  // Zero extra seconds, so the run stops right after the show starts and the close can be timed by
  // the next line.
  ShowWhenLoaded(w, std::string(Product::PlusCoin), 0);
  ASSERT_TRUE(w.RunUntil([&] { return w.Count("rewarded closed") == 1; }));
  const double closedAt = w.Ad("rewarded closed")[0].t;
  // The result is not checked here. If the flag did not clear within 20 s, the time measured below
  // would be far from 10 and fail there. The tolerance is two frames of a sixtieth of a second.
  w.RunUntil([&] { return !w.facade->IsShowingAds(); }, 20);
  EXPECT_NEAR(w.eng.time().time - closedAt, 10.0, 2.0 / 60) << "cleared 10 s after the close";
}

TEST(AdsRewarded, ClosedEarlyGrantsNothingAndAFailedShowAsksForANewVideo) {
  {
    ServiceWorld w("duration=2,viewer=close_early");
    // Closing early still sends the close signal, but the earning never arrives, so the pair
    // needed for a reward stays incomplete.
    ShowWhenLoaded(w, std::string(Product::ClaimExtra));
    EXPECT_TRUE(w.Seen("reward ClaimExtra").empty());
    EXPECT_EQ(w.Seen("close").size(), 1u);
    EXPECT_EQ(w.Count("reward earned"), 0);
  }
  {
    ServiceWorld w("duration=2,viewer=fail_show");
    // The 30 s leave room for the 5 s retry wait and the loading of the next video, so that it can
    // be offered again below.
    ShowWhenLoaded(w, std::string(Product::Continue), 30);
    EXPECT_TRUE(w.capture.Contains("HandleRewardedAdFailedToShow: "));
    EXPECT_TRUE(w.Seen("close").empty() && w.Seen("reward Continue").empty()) << "no reward, no close";
    EXPECT_TRUE(w.facade->IsShowingAds()) << "nothing clears the flag after a failed show";
    // A new video through the load-retry waits (5 s after a first failure, counted since the last load).
    ASSERT_EQ(w.Count("rewarded requested"), 2);
    EXPECT_NEAR(w.Ad("rewarded requested")[1].t - w.Ad("rewarded failed to show")[0].t, 5.0, 0.1);
    EXPECT_TRUE(w.facade->RewardAdAvailable()) << "the offers can be used again";
    // The showing flag is still set from the failed show, and this second show goes ahead all the
    // same: the flag does not block a new one.
    w.facade->ShowRewardedAd(std::string(Product::Continue));
    w.RunFor(40);
    ASSERT_EQ(w.Count("rewarded requested"), 3);
    // Had the count run on, this would be failure 2 with a wait of 30 s. The load in between put
    // it back, so it is failure 1 again with 5 s.
    EXPECT_NEAR(w.Ad("rewarded requested")[2].t - w.Ad("rewarded failed to show")[1].t, 5.0, 0.1)
        << "the new video loaded in between: the count started again";
  }
}

TEST(AdsRewarded, TwoShowsOfOneProductEachGrantOnce) {
  ServiceWorld w("duration=2");
  ShowWhenLoaded(w, std::string(Product::PlusCoin), 5);
  ASSERT_EQ(w.Seen("reward PlusCoin").size(), 1u);
  // The helper first waits for the video requested after the first close. Comparing frames below
  // makes sure the second reward belongs to the second show and is not a late repeat of the first.
  ShowWhenLoaded(w, std::string(Product::PlusCoin), 5);
  const auto rewards = w.Seen("reward PlusCoin");
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_GT(rewards[1].frame, w.Ad("rewarded shown")[1].frame) << "the second grant follows the second show";
}

TEST(AdsRewarded, NothingHappensBeforeAVideoHasLoadedOrWhileOffline) {
  // With a latency of 3 s nothing can have loaded after one frame, so the show request is dropped
  // without raising the flag.
  ServiceWorld early("latency=3");
  early.Frame();
  early.facade->ShowRewardedAd(std::string(Product::Continue));
  EXPECT_FALSE(early.facade->IsShowingAds());
  EXPECT_FALSE(early.facade->RewardAdAvailable());

  // Two separate switches: offline=1 makes the SDK's loads fail, while the platform's reachability
  // is what the game asks. The step of 0.1 s keeps long simulated runs short.
  ServiceWorld w("offline=1", 0.1f);
  w.platform.reachability = engine::Reachability::NotReachable;
  w.RunFor(40);
  w.facade->ShowRewardedAd(std::string(Product::Continue));
  w.RunFor(10);
  EXPECT_FALSE(w.facade->IsShowingAds());
  EXPECT_TRUE(w.Seen("reward Continue").empty());
  EXPECT_EQ(w.Count("rewarded shown"), 0);
  EXPECT_TRUE(w.capture.Contains("HandleRewardedAdFailedToLoad: Network error"));
  // Requests fall at about 0, 5 and 35 s. The next would wait 90 s, to about 125 s, which is
  // beyond the 50 s run so far.
  EXPECT_EQ(w.Count("rewarded requested"), 3) << "at once, then 5 s and 30 s after the failures";
  // Offline, a native re-request waits 60 s instead of 5.
  const int before = w.Count("native requested");
  const double askedAt = w.eng.time().time;
  EXPECT_EQ(w.facade->GetNativeAd(), nullptr);
  ASSERT_TRUE(w.RunUntil([&] { return w.Count("native requested") > before; }, 100));
  // Steps are 0.1 s long, so an event can be seen up to one step late; the extra 1e-6 absorbs
  // rounding.
  EXPECT_NEAR(w.Ad("native requested").back().t - askedAt, 60.0, 0.1 + 1e-6);
}

// The wait before each retry, read off the time line: failure n (counted since the last load)
// is followed by a request GetTimeToWait(n) seconds later.
double ExpectedWait(int failures) {
  // Failures 1 to 5 give 5, 30, 90, 160 and 250 s. From the third on it is n * n * 10, e.g. 3 * 3
  // * 10 = 90.
  return failures < 2 ? 5 : failures == 2 ? 30 : failures * failures * 10.0;
}

TEST(AdsRetry, InterstitialWaitsFiveThirtyNinetyAndStartsAgainAfterALoad) {
  // The first three loads fail for certain, which gives the waits 5, 30 and 90. After that the
  // fill of 0.5 mixes loads and failures, and the fixed seed keeps the mix the same on each run.
  ServiceWorld w("fill=0.5,fail_first=3,duration=1,seed=3", 0.1f);
  int shown = 0;
  // The predicate is used as a hook that runs along with the simulation: it shows each newly
  // loaded interstitial, so that another is requested. It returns false throughout, so the full
  // 900 s pass.
  w.RunUntil(
      [&] {
        if (w.Count("interstitial loaded") > shown) {
          ++shown;
          w.facade->ShowInterstitial();
        }
        return false;
      },
      900);
  std::vector<int> counts;  // the failure count of each retry, in order
  bool loadedBefore = false, resetSeen = false;
  int failures = 0;
  const auto& events = w.log.events();
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].type != RunEventType::Ad) continue;
    if (events[i].text == "interstitial loaded") {
      // A load puts the count back to 0, so the next failure is number 1 again, matching how the
      // service is expected to count.
      failures = 0;
      loadedBefore = true;
    }
    if (events[i].text != "interstitial failed to load") continue;
    ++failures;
    // Finds the first request after this failure. A failure near the end of the run may have none;
    // it is then left out of counts instead of failing.
    for (size_t j = i + 1; j < events.size(); ++j)
      if (events[j].type == RunEventType::Ad && events[j].text == "interstitial requested") {
        EXPECT_NEAR(events[j].t - events[i].t, ExpectedWait(failures), 0.1 + 1e-6)
            << "failure " << failures << " at " << events[i].t;
        counts.push_back(failures);
        // A count of 1 alone proves nothing, since the very first failure has it too. It must come
        // after a load to show that the count was put back.
        resetSeen = resetSeen || (loadedBefore && failures == 1);
        break;
      }
  }
  // Must stay an ASSERT: the next line reads three elements from the start of counts.
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(resetSeen) << "a failure after a load waits 5 s again";
  EXPECT_GT(shown, 3);
}

TEST(AdsNative, StackFillsToTwoHandsOutTheNewestAndMayHoldMore) {
  ServiceWorld w("fill=1", 0.1f);
  // The second request goes out 5 s after the first ad loads, and the second load fills the stack,
  // so no third request follows in these 20 s.
  w.RunFor(20);
  ASSERT_EQ(w.service->nativeAds.size(), 2u);
  EXPECT_EQ(w.Count("native requested"), 2);
  EXPECT_NEAR(w.Ad("native requested")[1].t - w.Ad("native loaded")[0].t, 5.0, 0.1 + 1e-6);
  EXPECT_TRUE(w.facade->NativeAdAvailable());

  const auto ad = w.facade->GetNativeAd();
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->Headline(), "Test Ad: native ad 2") << "the most recently loaded";
  // The take left one ad in the stack. Its replacement is requested as number 3, and its load
  // brings the stack back to two.
  w.RunFor(10);
  EXPECT_EQ(w.service->nativeAds.size(), 2u);
  EXPECT_EQ(w.Count("native requested"), 3) << "each take asks for one more; a full stack asks for none";

  // Two takes empty the stack and ask for one ad each. The first answer finds the stack still
  // short of two and asks for a follow-up; the second fills it; the follow-up then makes three.
  // Requests: 3 + 2 + 1 = 6.
  w.facade->GetNativeAd();
  w.facade->GetNativeAd();
  w.RunFor(20);
  EXPECT_EQ(w.service->nativeAds.size(), 3u) << "two answers plus one follow-up: more than NumOfNativeAds";
  EXPECT_EQ(w.Count("native requested"), 6);
}

TEST(AdsNative, SixthFailureStopsTheRetriesUntilAGetNativeAd) {
  ServiceWorld w("fail_first=100", 0.1f);
  // The five waits add up to 5 + 30 + 90 + 160 + 250 = 535 s. A sixth by the same rule would take
  // 360 s and end near 895 s, so 1000 s is long enough to show that none comes.
  w.RunFor(1000);
  ASSERT_EQ(w.Count("native failed to load"), 6);
  ASSERT_EQ(w.Count("native requested"), 6);
  const auto failed = w.Ad("native failed to load");
  const auto requested = w.Ad("native requested");
  // Request n answers failure n - 1 when counted from zero, as request 0 is the one made at the
  // start and follows no failure.
  for (int n = 1; n <= 5; ++n)
    EXPECT_NEAR(requested[static_cast<size_t>(n)].t - failed[static_cast<size_t>(n - 1)].t, ExpectedWait(n),
                0.1 + 1e-6)
        << "failure " << n;
  EXPECT_TRUE(w.capture.Contains("gg HandleOnUnifiedNativeAdFailedToLoad Internal error"));

  const double askedAt = w.eng.time().time;
  // With an empty stack the call returns null at once; the ad it asks for is requested 5 s later
  // and would be there for a later call.
  EXPECT_EQ(w.facade->GetNativeAd(), nullptr);
  w.RunFor(400);
  ASSERT_EQ(w.Count("native requested"), 7) << "GetNativeAd asks once more";
  EXPECT_NEAR(w.Ad("native requested")[6].t - askedAt, 5.0, 0.1 + 1e-6);
  EXPECT_EQ(w.Count("native failed to load"), 7) << "and the seventh failure retries no more";
}

TEST(AdsInterstitial, NotReadyOfflineEvenWhenLoadedAndClosingClearsTheFlagTenSecondsLater) {
  ServiceWorld w("duration=1");
  ASSERT_TRUE(w.RunUntil([&] { return w.Count("interstitial loaded") == 1; }));
  // Connectivity is cut after the load, so the loaded ad is still there and the refusal comes from
  // the reachability check alone. Restoring it makes the same ad showable without a new load.
  w.platform.reachability = engine::Reachability::NotReachable;
  w.facade->ShowInterstitial();
  EXPECT_TRUE(w.capture.Contains("Interstitial is not ready yet"));
  EXPECT_FALSE(w.facade->IsShowingAds());
  w.platform.reachability = engine::Reachability::ViaLocalAreaNetwork;
  w.facade->ShowInterstitial();
  EXPECT_TRUE(w.facade->IsShowingAds());
  ASSERT_TRUE(w.RunUntil([&] { return w.Count("interstitial closed") == 1; }));
  const double closedAt = w.Ad("interstitial closed")[0].t;
  EXPECT_EQ(w.Seen("close").size(), 0u) << "the signal goes out one frame later";
  // The close arrives in one frame and is handed to the main thread in the next; listeners must
  // not expect the signal in the frame of the close itself.
  w.Frame();
  EXPECT_EQ(w.Seen("close").size(), 1u);
  w.RunUntil([&] { return !w.facade->IsShowingAds(); }, 20);
  EXPECT_NEAR(w.eng.time().time - closedAt, 10.0, 2.0 / 60);
  EXPECT_TRUE(w.RunUntil([&] { return w.Count("interstitial loaded") == 2; }))
      << "a fresh one after the close";
}

TEST(AdsBanner, LoadsOnceAndShowHideOnlyLog) {
  ServiceWorld w("");
  w.facade->ShowBanner();
  EXPECT_TRUE(w.capture.Contains("gg: ShowBanner"));
  ASSERT_TRUE(w.RunUntil([&] { return w.Count("banner loaded") == 1; }));
  EXPECT_TRUE(w.capture.Contains("gg: HandleAdLoaded event received"));
  w.facade->HideBanner();
  EXPECT_TRUE(w.capture.Contains("gg: HideBanner"));
}

TEST(AdsFacade, WithoutAnAdServiceRewardsAtOnceAndAnswersNeutrally) {
  ServiceWorld w("");
  // A second facade in the same world with no adsBase set. It shares the world's signals and log,
  // so w.Seen and w.capture record what it does.
  Brenvo::AdsManager& bare = w.eng.projectScene().CreateObject("Bare").AddComponent<Brenvo::AdsManager>();
  bare.ShowRewardedAd(std::string(Product::PlusCoin));
  // No frame has run, so the reward was sent inside the call. This differs from the path with a
  // service, where it comes a frame after the second outcome.
  ASSERT_EQ(w.Seen("reward PlusCoin").size(), 1u) << "before ShowRewardedAd returned";
  EXPECT_TRUE(w.capture.Contains("gg: ShowRewardedAd Editor"));
  EXPECT_FALSE(bare.RewardAdAvailable());
  EXPECT_FALSE(bare.IsShowingAds());
  EXPECT_FALSE(bare.NativeAdAvailable());
  EXPECT_EQ(bare.GetNativeAd(), nullptr);
  bare.ShowInterstitial();
  bare.ShowBanner();
  bare.HideBanner();
  for (const char* line : {"gg: ShowInterstitial Editor", "gg: Show Banner in Editor", "gg: Hide Banner"})
    EXPECT_TRUE(w.capture.Contains(line)) << line;

  // An ad service whose object was destroyed counts as absent.
  engine::GameObject& other = w.eng.projectScene().CreateObject("Ads");
  bare.adsBase = &other.AddComponent<Brenvo::AdsBase>();
  // The destroyed object is given one frame to go, while adsBase itself stays assigned. The facade
  // must notice the missing service and grant directly. Product::Continue is used so that the
  // count is not mixed with the PlusCoin reward above.
  w.eng.Destroy(other);
  w.Frame();
  bare.ShowRewardedAd(std::string(Product::Continue));
  EXPECT_EQ(w.Seen("reward Continue").size(), 1u);
}

}  // namespace
