// The gameplay screens over the real Game scene: the rating offer's day counters, the win screen's texts,
// the offers with and without a rewarded video, and the knives' tap input switched off and on.
#include "game/screens/ui_gameplay.h"

#include "game/core/const.h"
#include "game/run/player.h"

#include "tests/game/screens/screens_world.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

namespace {

using screenstest::ScreensWorld;
using screenstest::WorldOptions;

// Asks the animator for its state by name. WinOffersRating runs one frame after Win() before
// calling this, so the popup's animator has had a step in which to leave its former state.
bool PopupOpen(ScreensWorld& w) {
  return w.popup->popupAnim->CurrentStateName() == "Open";
}

// One win as the controller shows it; answers whether the rate popup came, and declines it if so.
bool WinOffersRating(ScreensWorld& w) {
  w.ui->Win();
  w.Frame();
  const bool offered = PopupOpen(w);
  // The popup is declined here so that the next win starts with it closed. The 20 frames let the
  // closing animation reach "Hidden". EXPECT is used because gtest's ASSERT macros need a function
  // returning void, and this one returns bool.
  if (offered) {
    EXPECT_EQ(w.Tap("rate_later"), ControlRegistry::TapResult::Done);
    w.Frames(20);
    EXPECT_EQ(w.popup->popupAnim->CurrentStateName(), "Hidden");
  }
  return offered;
}

// All rows run in one world on one set of preferences, so each row builds on the counter and day
// left by the row before. Reordering or removing a row changes what the later ones should expect.
TEST(UIGameplayRating, FourthCountedWinOfTheFirstDayThenThirdOnLaterDays) {
  TempDir dir;
  ScreensWorld w(dir.path);
  struct Step {
    const char* day;
    bool offered;
    int counter;  // "WinCounterOnDay" after the win
  };
  const std::vector<Step> steps = {
      {"20260301", false, 1},
      {"20260301", false, 2},
      {"20260301", false, 3},
      {"20260301", true, 4},
      {"20260301", false, 4},  // shown today: no longer counted
      {"20260302", false, 1},
      {"20260302", false, 2},
      {"20260302", true, 3},
      {"20260302", false, 3},
      // declined the day before: offered again at the third win of the next day
      {"20260305", false, 1},
      {"20260305", false, 2},
      {"20260305", true, 3},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    // The day has to be set before the win, because the win compares it with the stored day. The
    // first win on 20260302 finds 20260301 stored, so the counter goes from 4 back to 1 instead of
    // on to 5.
    w.clock.Set(s.day);
    EXPECT_EQ(WinOffersRating(w), s.offered) << "win " << i + 1 << " on " << s.day;
    EXPECT_EQ(w.prefs->GetInt(Keys::WinCounterOnDay), s.counter) << "win " << i + 1 << " on " << s.day;
    EXPECT_EQ(w.prefs->GetString(Keys::PlayedDay), s.day);
  }
  EXPECT_EQ(w.prefs->GetString(Keys::PlayedStartDay), "20260301") << "set once, never changed";
  EXPECT_TRUE(w.platform.openedUrls.empty()) << "declining opens nothing";
}

TEST(UIGameplayRating, FiveStarsEndTheOfferAndTheCounting) {
  TempDir dir;
  ScreensWorld w(dir.path);
  // Three declined-free wins bring the counter to 3, so the next win is the fourth of the first
  // day and must offer. The day is not set here; the final check on PlayedDay relies on the world
  // starting on 20260301.
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(WinOffersRating(w));
  // Win and frame are written out instead of calling WinOffersRating, which would tap "rate_later"
  // and close the popup before a star could be chosen.
  w.ui->Win();
  w.Frame();
  ASSERT_TRUE(PopupOpen(w));
  ASSERT_EQ(w.Tap("rate_star_5"), ControlRegistry::TapResult::Done);
  ASSERT_EQ(w.Tap("rate"), ControlRegistry::TapResult::Done);
  ASSERT_EQ(w.platform.openedUrls.size(), 1u);
  for (const char* day : {"20260302", "20260303"}) {
    w.clock.Set(day);
    // Five wins a day go past the third-win threshold of later days, so an offer that was still
    // alive would show up within the loop.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(WinOffersRating(w)) << day;
  }
  EXPECT_EQ(w.prefs->GetString(Keys::PlayedDay), "20260301") << "wins are no longer counted";
  // The counter stays at the 4 reached by the win that was rated. Ten more wins on two new days
  // neither raise it nor restart it at 1.
  EXPECT_EQ(w.prefs->GetInt(Keys::WinCounterOnDay), 4);
  EXPECT_EQ(w.platform.openedUrls.size(), 1u);
}

// Presence of the Rated key decides, not its value or type: an integer 0, an integer 1 and a text
// all keep the popup away. Code that resets rating must therefore remove the key, not store 0.
TEST(UIGameplayRating, AnyStoredRatedValueKeepsTheOfferAway) {
  for (int kind = 0; kind < 3; ++kind) {
    TempDir dir;
    {
      // The seeding store lives in its own block and is saved before the world is built on the
      // same directory, so the world finds the key at its first win.
      engine::PreferenceStore before(dir.path);
      if (kind == 0) before.SetInt(Keys::Rated, 0);
      if (kind == 1) before.SetInt(Keys::Rated, 1);
      if (kind == 2) before.SetString(Keys::Rated, "yes");
      ASSERT_TRUE(before.Save());
    }
    ScreensWorld w(dir.path);
    // Six wins exceed the four that would bring the offer on a first day. The counter keys checked
    // below must not even be created, so counting is skipped along with the popup.
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(WinOffersRating(w)) << "stored Rated kind " << kind;
    EXPECT_FALSE(w.prefs->HasKey(Keys::WinCounterOnDay)) << "stored Rated kind " << kind;
    EXPECT_FALSE(w.prefs->HasKey(Keys::PlayedStartDay)) << "stored Rated kind " << kind;
  }
}

TEST(UIGameplayWin, TextsGroupThousandsAndTheBestIncludesThisRun) {
  struct Case {
    int32_t storedBest;
    const char* best;
  };
  // The run scores 1234. Against a stored 1000 it is a new record; against 1234 it only ties,
  // which does not count as new; against 5000 the stored best is shown.
  for (const Case c : {Case{1000, "NEW BEST 1,234"}, Case{1234, "BEST 1,234"}, Case{5000, "BEST 5,000"}}) {
    SCOPED_TRACE(c.storedBest);
    TempDir dir;
    {
      engine::PreferenceStore before(dir.path);
      before.SetInt(Keys::BestScore, c.storedBest);
      ASSERT_TRUE(before.Save());
    }
    ScreensWorld w(dir.path);
    w.score->OnStartGame();
    for (int i = 0; i < 1234; ++i) w.score->EarnScore();
    ASSERT_EQ(w.score->Score(), 1234);
    // No frame is run after Win(), so both texts must be set inside the call.
    w.ui->Win();
    EXPECT_EQ(w.ui->currentScore->text(), "1,234");
    EXPECT_EQ(w.ui->bestScore->text(), c.best) << "a record says so, with this run's score";
  }
}

TEST(UIGameplayWin, TheRewardShownIsTheServedLevelBonusAndTheRecordIsStored) {
  TempDir dir;
  ScreensWorld w(dir.path);
  w.score->OnStartGame();
  for (int i = 0; i < 1234; ++i) w.score->EarnScore();
  w.ui->Win();
  EXPECT_EQ(w.ui->moneyEarned->text(), "+30");
  // Config fields are static, so the change reaches the next Win() without rebuilding the world.
  // Win() reads the bonus afresh on each call: 30, then 1500, then -5 shown as 0.
  BrenvoLibs::Config::CoinBonusEachLevel = 1500;
  w.ui->Win();
  EXPECT_EQ(w.ui->moneyEarned->text(), "+1,500");
  EXPECT_EQ(Wallet::LevelReward(), 1500) << "what NEXT LEVEL pays";
  BrenvoLibs::Config::CoinBonusEachLevel = -5;
  w.ui->Win();
  EXPECT_EQ(w.ui->moneyEarned->text(), "+0") << "a negative bonus takes nothing";
  EXPECT_EQ(Wallet::LevelReward(), 0);
  // Puts back the 30 shown by the first win, since a static value would outlive this test.
  BrenvoLibs::Config::CoinBonusEachLevel = 30;
  w.Frames(20);
  EXPECT_TRUE(w.scene().Find("WinPanel")->activeInHierarchy());
  EXPECT_FALSE(w.scene().Find("LosePanel")->activeInHierarchy());
  // The world is shut down first, and a separate store then loads the same directory, so the
  // record is proved to be on disk and not just in memory.
  w.Quit();
  engine::PreferenceStore after(dir.path);
  after.Load();
  EXPECT_EQ(after.GetInt(Keys::BestScore), 1234);
}

TEST(UIGameplayOffers, ReviveAndClaimExtraAreUsableExactlyWhenAVideoIsReady) {
  for (bool video : {false, true}) {
    TempDir dir;
    WorldOptions o;
    o.ads = video;
    ScreensWorld w(dir.path, o);
    if (video) {
      // The video must be ready before Lost() or Win(), because the buttons take their state when
      // the screen opens.
      ASSERT_TRUE(w.WaitForVideo());
    }
    const auto expected =
        video ? ControlRegistry::TapResult::Done : ControlRegistry::TapResult::NotInteractable;

    w.ui->Lost();
    w.Frames(20);
    ASSERT_TRUE(w.scene().Find("LosePanel")->activeInHierarchy()) << "video " << video;
    EXPECT_EQ(w.ui->butRevive->IsInteractable(), video);
    // A tap on a disabled button answers NotInteractable and must not reach the handler, which is
    // why w.revives stays 0 without a video.
    EXPECT_EQ(w.Tap("revive"), expected) << "video " << video;
    EXPECT_EQ(w.revives, video ? 1 : 0);
    EXPECT_FALSE(w.ui->butRevive->IsInteractable()) << "one press disables it";
    EXPECT_EQ(w.Tap("revive"), ControlRegistry::TapResult::NotInteractable);
    EXPECT_EQ(w.Tap("lose_next"), ControlRegistry::TapResult::Done) << "declining needs no video";
    EXPECT_EQ(w.loseNexts, 1);
    w.ui->Lost();
    EXPECT_EQ(w.ui->butRevive->IsInteractable(), video) << "the next Lost sets it again";

    w.ui->Win();
    w.Frames(20);
    EXPECT_EQ(w.ui->butClaimExtra->IsInteractable(), video);
    EXPECT_EQ(w.Tap("claim_extra"), expected) << "video " << video;
    EXPECT_EQ(w.claims, video ? 1 : 0);
    EXPECT_FALSE(w.ui->butClaimExtra->IsInteractable());
    EXPECT_EQ(w.Tap("next_level"), ControlRegistry::TapResult::Done);
    EXPECT_EQ(w.nexts, 1);
  }
}

TEST(UIGameplayOffers, AVideoThatLoadsAfterTheScreenOpenedDoesNotEnableTheOffer) {
  TempDir dir;
  WorldOptions o;
  o.ads = true;
  ScreensWorld w(dir.path, o);
  // Guards the order this test depends on: were a video ready already, Lost() would enable the
  // button and the last check would mean nothing.
  ASSERT_FALSE(w.adsManager->RewardAdAvailable());
  w.ui->Lost();
  ASSERT_TRUE(w.WaitForVideo());
  EXPECT_FALSE(w.ui->butRevive->IsInteractable());
}

TEST(UIGameplayTap, SwitchingTheTapControlsOffStopsTheKnivesAndEndsRage) {
  TempDir dir;
  ScreensWorld w(dir.path);
  Player& right = *w.scene().Find("MainKnife")->GetComponent<Player>();
  Player& left = *w.scene().Find("SecondKnife")->GetComponent<Player>();
  engine::Input& in = w.eng->input();
  // Each press and release is followed by a frame so that the knives handle it before the test
  // looks at them. Separate finger numbers keep simultaneous presses apart.
  auto press = [&](int64_t finger, glm::vec2 at) {
    in.PointerDown({1, finger}, engine::PointerButton::Left, at);
    w.Frame();
  };
  auto release = [&](int64_t finger, glm::vec2 at) {
    in.PointerUp({1, finger}, at);
    w.Frame();
  };
  // Proves that a press at this point reaches the knife while taps are on. Without it, the later
  // checks for no slicing could pass on a wrong position.
  press(1, {810, 960});
  ASSERT_TRUE(right.IsSlicing()) << "the right half holds the main knife";
  release(1, {810, 960});

  BrenvoLibs::Config::MinComboStartSpeedParticle = 1;
  std::vector<bool> rage;
  w.score->OnRageMode.push_back([&rage](bool on) { rage.push_back(on); });
  w.score->OnStartGame();
  ASSERT_TRUE(w.score->Rage());
  w.ui->OnActiveTap(true);
  EXPECT_TRUE(w.score->Rage()) << "switching on leaves rage alone";

  w.ui->OnActiveTap(false);
  EXPECT_FALSE(w.score->Rage());
  ASSERT_FALSE(rage.empty());
  EXPECT_FALSE(rage.back()) << "rage listeners hear the end";
  press(2, {810, 960});
  press(3, {270, 960});
  EXPECT_FALSE(right.IsSlicing());
  EXPECT_FALSE(left.IsSlicing());
  // Both fingers are lifted while taps are still off, so the press after the revive is a new one
  // and not a finger held from before.
  release(2, {810, 960});
  release(3, {270, 960});

  const size_t heard = rage.size();
  w.ui->OnActiveTap(false);
  EXPECT_EQ(rage.size(), heard + 1) << "rage is ended also when it was not on";

  w.ui->Lost();
  w.Frames(20);
  // Taps were last switched off explicitly, so the slicing below shows that the path through
  // Lost() and Revive() turns them on again.
  w.ui->Revive();
  w.Frames(20);
  EXPECT_FALSE(w.scene().Find("LosePanel")->activeInHierarchy()) << "the revive closes the lose screen";
  EXPECT_EQ(w.ui->anim->CurrentStateName(), "Play");
  press(4, {270, 960});
  EXPECT_TRUE(left.IsSlicing()) << "the knives take presses again after a revive";
}

}  // namespace
