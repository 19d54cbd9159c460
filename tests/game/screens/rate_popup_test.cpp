// The rate popup through its controls: the day stamp saved at once, the stars, and what the rate button
// does with five stars and with fewer.
#include "game/screens/rate_popup.h"

#include "game/core/const.h"

#include "tests/game/screens/screens_world.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

namespace {

using screenstest::ScreensWorld;
using Tap = ControlRegistry::TapResult;

// Which stars show the lit sprite, as "XXX.." from left to right.
std::string Lit(const RatePopup& p) {
  std::string s;
  for (engine::Image* star : p.rateStars) s += star->sprite() == p.starSprites[0] ? 'X' : '.';
  return s;
}

// Which stars are playing "Zoom", the same way.
std::string Zooming(const RatePopup& p) {
  std::string s;
  for (engine::Animator* a : p.rateStarAnims) s += a->CurrentStateName() == "Zoom" ? 'Z' : '.';
  return s;
}

std::string StoredOnDisk(const std::string& dir, std::string_view key) {
  engine::PreferenceStore disk(dir);
  disk.Load();
  return disk.HasKey(key) ? disk.GetString(key, "") + "|" + std::to_string(disk.GetInt(key, -1)) : "absent";
}

TEST(RatePopup, ShowStampsTheDaySavedAtOnceAndMayShowAgainTheNextDay) {
  TempDir dir;
  ScreensWorld w(dir.path);
  EXPECT_TRUE(w.popup->CanShow()) << "fresh install";
  w.popup->Show();
  EXPECT_EQ(StoredOnDisk(dir.path, Keys::ShowRatePopupDay), "20260301|-1") << "saved before any exit";
  EXPECT_FALSE(w.popup->CanShow());
  w.clock.Set("20260302");
  EXPECT_TRUE(w.popup->CanShow());
  w.clock.Set("20260228");
  EXPECT_TRUE(w.popup->CanShow()) << "a clock set back is just another day";
}

TEST(RatePopup, StarsLightUpToTheTappedOneAndUnlockTheRateButton) {
  TempDir dir;
  ScreensWorld w(dir.path);
  EXPECT_EQ(w.Tap("rate_star_1"), Tap::Hidden) << "closed popup";
  w.popup->Show();
  w.Frame();
  ASSERT_EQ(w.popup->popupAnim->CurrentStateName(), "Open");
  EXPECT_EQ(Lit(*w.popup), ".....");
  EXPECT_EQ(w.Tap("rate"), Tap::NotInteractable) << "no star yet";

  ASSERT_EQ(w.Tap("rate_star_3"), Tap::Done);
  w.Frame();
  EXPECT_EQ(Lit(*w.popup), "XXX..");
  EXPECT_EQ(Zooming(*w.popup), "ZZZ..");
  EXPECT_TRUE(w.popup->rateButton->IsInteractable());
  w.Frames(30);  // the zooms end
  ASSERT_EQ(w.Tap("rate_star_1"), Tap::Done);
  w.Frame();
  EXPECT_EQ(Lit(*w.popup), "X....");
  EXPECT_EQ(Zooming(*w.popup), "Z....");

  // Left with stars lit, a new showing starts dark with the button locked again.
  ASSERT_EQ(w.Tap("rate_star_4"), Tap::Done);
  w.popup->Show();
  EXPECT_EQ(Lit(*w.popup), ".....");
  EXPECT_FALSE(w.popup->rateButton->IsInteractable());
}

TEST(RatePopup, RateMarksRatedAndOpensTheStorePageOnlyWithFiveStars) {
  struct Case {
    const char* star;
    bool rated;
  };
  for (Case c : {Case{"rate_star_4", false}, Case{"rate_star_5", true}}) {
    TempDir dir;
    ScreensWorld w(dir.path);
    w.popup->Show();
    w.Frame();
    ASSERT_EQ(w.Tap(c.star), Tap::Done);
    ASSERT_EQ(w.Tap("rate"), Tap::Done);
    w.Frames(20);
    EXPECT_EQ(w.popup->popupAnim->CurrentStateName(), "Hidden") << c.star << ": closes in every case";
    EXPECT_FALSE(w.scene().Find("RatePopup")->FindChild("Panel")->activeSelf());
    EXPECT_EQ(StoredOnDisk(dir.path, Keys::Rated), c.rated ? "|1" : "absent") << c.star;
    EXPECT_EQ(w.platform.openedUrls.size(), c.rated ? 1u : 0u) << c.star;
    if (c.rated) {
      EXPECT_EQ(w.platform.openedUrls[0].rfind("market://details?id=", 0), 0u);
    }
    w.clock.Set("20260310");
    EXPECT_EQ(w.popup->CanShow(), !c.rated) << c.star << ": fewer stars may be asked again another day";
  }
}

}  // namespace
