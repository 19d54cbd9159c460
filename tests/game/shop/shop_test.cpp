// The shop screens: unlocks at and below the price, the last locked skin, the random-unlock control kept
// consistent with the shop's own unlock, the fruit lanes after an unlock, the grid's size, the labels,
// opening, and the video offer.
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/const.h"
#include "game/shop/shop_manager.h"

#include "tests/game/shop/shop_world.h"
#include <gtest/gtest.h>

#include <set>

namespace {

using BrenvoLibs::Config;
using Tap = ControlRegistry::TapResult;

// Runs the shop screens in a small world with a chosen balance and number of locked skins, mostly
// by tapping registered controls as a player would. The effects are then compared across the
// places that must agree: the stored unlocks, the shop's own locked list, the wallet, the buttons
// and the journal of spent coins. Cases that hold for both shops loop over kShops, while the
// random unlock is checked on the fruit shop alone. Some tests call a shop method directly, to get
// past a button that refuses the tap.
class ShopTest : public ::testing::Test {
 protected:
  // Config's values are static and outlive a test, and one test below changes the prices, so they
  // are reset on both sides of each test.
  void SetUp() override { Config::ResetDefaults(); }
  void TearDown() override { Config::ResetDefaults(); }

  // Default (pre-unlocked) and `locked` locked skins in each catalogue; `money` coins stored.
  static std::unique_ptr<shoptest::ShopWorld> World(int32_t money, int locked, uint64_t seed = 1) {
    auto w = std::make_unique<shoptest::ShopWorld>();
    w->AddKnife("Default", true);
    w->AddFruit("Default", true);
    // The list bounds `locked` at 4. Both catalogues use the same names, so tests tell a knife
    // from a fruit by its shop or template.
    const char* names[] = {"Kiwi", "Plum", "Lime", "Fig"};
    for (int i = 0; i < locked; ++i) {
      w->AddKnife(names[i], false);
      w->AddFruit(names[i], false);
    }
    // The balance and the skins go in before Load, which builds the templates from the catalogues
    // and creates the wallet.
    w->store->SetInt(Keys::Money, money);
    w->Load(seed);
    return w;
  }

  struct ShopCase {
    const char* open;
    bool fruit;
  };
  static constexpr ShopCase kShops[] = {{"shop_knife_open", false}, {"shop_fruit_open", true}};
  static ShopManager& ShopOf(shoptest::ShopWorld& w, const ShopCase& c) {
    // Both branches of the conditional need a common type, so one is cast to the base and the
    // other converts to it.
    return c.fruit ? static_cast<ShopManager&>(*w.ui.foodShop) : *w.ui.knifeShop;
  }
};

TEST_F(ShopTest, AnUnlockNeedsExactlyThePriceAndOneCoinLessChangesNothing) {
  for (const ShopCase& c : kShops) {
    SCOPED_TRACE(c.open);
    {
      auto w = World(500, 2);
      ShopManager& shop = ShopOf(*w, c);
      w->Open(c.open);
      ASSERT_EQ(w->Tap("unlock"), Tap::Done);
      EXPECT_EQ(w->ui.wallet->Money(), 0);
      EXPECT_EQ(w->ui.wallet->moneyText->text(), "0");
      EXPECT_EQ(w->LockedCount(shop), 1);
      EXPECT_FALSE(shop.butUnlock->interactable());  // no coins left

      // The draw is random, so the bought skin is found by its state: unlocked in the store and
      // not the default.
      ShopItem* bought = nullptr;
      for (ShopItem* item : shop.ShopItems())
        if (item->Skin()->name() != "Default" && item->Skin()->IsUnlocked(*w->store)) bought = item;
      ASSERT_NE(bought, nullptr);
      EXPECT_FALSE(bought->locker->activeSelf());
      EXPECT_TRUE(bought->display->activeSelf());
      auto spent = w->Spent();
      ASSERT_EQ(spent.size(), 1u);
      EXPECT_EQ(spent[0]["item_name"], bought->Skin()->Template()->name());  // "Knife Kiwi", not "Kiwi"
      EXPECT_EQ(spent[0]["virtual_currency_name"], "coin");
      EXPECT_EQ(spent[0]["value"], 500);
      // The fruit lanes take the new fruit at once; a knife unlock leaves them alone.
      EXPECT_EQ(w->UnlockedFood().size(), c.fruit ? 2u : 1u);
      // An unlock does not select.
      EXPECT_EQ(w->store->GetString(shop.ShopName()), "Default");
    }
    {
      auto w = World(499, 2);
      ShopManager& shop = ShopOf(*w, c);
      w->Open(c.open);
      EXPECT_FALSE(shop.butUnlock->interactable());
      EXPECT_EQ(w->Tap("unlock"), Tap::NotInteractable);
      // The disabled button has already refused the tap; the direct call shows that the purchase
      // itself also checks the balance.
      if (c.fruit)
        w->ui.foodShop->GetRandomSkin();
      else
        w->ui.knifeShop->GetRandomSkin();
      EXPECT_EQ(w->ui.wallet->Money(), 499);
      EXPECT_EQ(w->LockedCount(shop), 2);
      // LockedCount reads the store, while LockedItems is the shop's own list; a refused purchase
      // must leave both at two.
      EXPECT_EQ(shop.LockedItems().size(), 2u);
      EXPECT_TRUE(w->Spent().empty());
      EXPECT_EQ(w->UnlockedFood(), std::vector<std::string>{"Default"});
    }
  }
}

TEST_F(ShopTest, TheLastLockedSkinLeavesTheUnlockControlDisabledWhateverTheCoins) {
  for (const ShopCase& c : kShops) {
    SCOPED_TRACE(c.open);
    // 1500 less the price of 500 leaves 1000, enough for another unlock, so only the lack of
    // locked skins can disable the button.
    auto w = World(1500, 1);
    ShopManager& shop = ShopOf(*w, c);
    w->Open(c.open);
    ASSERT_EQ(w->Tap("unlock"), Tap::Done);
    EXPECT_EQ(w->LockedCount(shop), 0);
    EXPECT_EQ(w->ui.wallet->Money(), 1000);
    EXPECT_FALSE(shop.butUnlock->interactable());
    EXPECT_EQ(w->Tap("unlock"), Tap::NotInteractable);

    engine::LogCapture log;
    EXPECT_FALSE(shop.GetRandomSkin());
    EXPECT_TRUE(log.Contains("There are no more locked items in: " + shop.ShopName()));
    EXPECT_EQ(w->ui.wallet->Money(), 1000);
    EXPECT_EQ(w->Spent().size(), 1u);
  }
}

// Whatever the draws, the shop's own unlock after a random unlock buys the other fruit: it is never
// charged for the one the random-unlock control already unlocked.
TEST_F(ShopTest, ARandomUnlockLeavesTheShopsLockedListSoNoSkinIsPaidForTwice) {
  // Several seeds vary which fruit each draw picks. The 1000 coins pay for exactly two unlocks,
  // one through each control.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    auto w = World(1000, 2, seed);
    FoodShopManager& shop = *w->ui.foodShop;
    ASSERT_EQ(w->Tap("random_unlock"), Tap::Done);
    EXPECT_EQ(w->ui.wallet->Money(), 500);
    ASSERT_EQ(w->LockedCount(shop), 1);
    EXPECT_EQ(shop.LockedItems().size(), 1u);
    for (ShopItem* item : shop.LockedItems()) EXPECT_FALSE(item->Skin()->IsUnlocked(*w->store));
    EXPECT_EQ(w->UnlockedFood().size(), 2u);
    EXPECT_TRUE(shop.butUnlock->interactable());  // refreshed after the unlock: one left, 500 coins

    w->Open("shop_fruit_open");
    ASSERT_EQ(w->Tap("unlock"), Tap::Done);
    EXPECT_EQ(w->ui.wallet->Money(), 0);
    EXPECT_EQ(w->LockedCount(shop), 0);
    EXPECT_EQ(w->UnlockedFood().size(), 3u);
    auto spent = w->Spent();
    ASSERT_EQ(spent.size(), 2u);
    // Different names in the journal prove that the two payments bought two different fruits.
    EXPECT_NE(spent[0]["item_name"], spent[1]["item_name"]);
    EXPECT_FALSE(shop.butUnlock->interactable());

    engine::LogCapture log;
    // Done means only that the control took the tap; the log line and the unchanged journal show
    // that nothing was bought.
    EXPECT_EQ(w->Tap("random_unlock"), Tap::Done);
    EXPECT_TRUE(log.Contains("There are no more locked items in: FruitShop"));  // the shop's object
    EXPECT_EQ(w->Spent().size(), 2u);
  }
}

TEST_F(ShopTest, ARandomUnlockWithTooFewCoinsBuysNothing) {
  auto w = World(499, 2);
  // Unlike the shop's unlock button, this control accepts the tap at 499 coins, so the refusal has
  // to come from the purchase behind it.
  EXPECT_EQ(w->Tap("random_unlock"), Tap::Done);
  EXPECT_EQ(w->ui.wallet->Money(), 499);
  EXPECT_EQ(w->LockedCount(*w->ui.foodShop), 2);
  EXPECT_EQ(w->ui.foodShop->LockedItems().size(), 2u);
  EXPECT_EQ(w->UnlockedFood(), std::vector<std::string>{"Default"});
}

TEST_F(ShopTest, TheGridFitsTwoColumnsAndOpeningScrollsBackToTheStart) {
  auto w = std::make_unique<shoptest::ShopWorld>();
  w->AddKnife("Default", true);
  for (const char* k : {"A", "B", "C", "D", "E", "F"}) w->AddKnife(k, false);  // 7 skins: 4 rows
  w->AddFruit("Default", true);
  // The cell size and spacing are set before the scene goes live, so the first layout already uses
  // them.
  w->afterBuild = [&w] {
    auto* grid = w->ui.knifeShop->itemHolder->GetComponent<engine::GridLayoutGroup>();
    grid->cellSize({200, 200});
    grid->spacing({20, 20});
  };
  w->Load();
  auto* content = w->ui.knifeShop->itemHolder->GetComponent<engine::RectTransform>();
  // Seven skins in two columns take four rows of 200 + 20 each: 880, plus 100, makes 980.
  EXPECT_FLOAT_EQ(content->sizeDelta().y, 4 * 220 + 100);
  EXPECT_EQ(w->ui.knifeShop->ShopItems().size(), 7u);

  // Scrolls the list away first, so that the zero position after opening is a real reset.
  content->anchoredPosition({0, 300});
  w->Open("shop_knife_open");
  EXPECT_EQ(content->anchoredPosition(), glm::vec2(0, 0));
  EXPECT_TRUE(w->ui.knifeShop->toggler->activeInHierarchy());
  EXPECT_TRUE(w->ui.knifeShop->moneyShop->activeInHierarchy());
  EXPECT_EQ(w->Tap("shop_knife_close"), Tap::Done);
  EXPECT_FALSE(w->ui.knifeShop->toggler->activeSelf());
  EXPECT_FALSE(w->ui.knifeShop->moneyShop->activeSelf());
}

TEST_F(ShopTest, PricesAreShownInTheNumberFormatAndEveryBalanceChangeReplaysTheCoin) {
  // Set before World, which builds the labels; values of a thousand or more bring out the
  // separator.
  Config::CoinPerUnlock = 1500;
  Config::CoinPerReward = 2000;
  auto w = World(0, 1);
  for (ShopManager* shop :
       {static_cast<ShopManager*>(w->ui.knifeShop), static_cast<ShopManager*>(w->ui.foodShop)}) {
    EXPECT_EQ(shop->txtCoinPerUnlock->text(), "1,500");
    EXPECT_EQ(shop->txtCoinPerReward->text(), "+2,000");
  }
  w->Open("shop_knife_open");
  w->Frames(60);  // the coin has settled
  // Starting from Idle ensures that the state seen after the claim comes from the balance change
  // and not from opening the shop.
  ASSERT_EQ(w->ui.knifeShop->coinAnim->CurrentStateName(), "Idle");
  w->Tap("shop_knife_close");
  w->ui.wallet->ClaimMoney();  // both shops hidden
  EXPECT_EQ(w->ui.knifeShop->coinAnim->CurrentStateName(), "ShopCoin");
  // No frame is ticked after the claim, so this is the point at which the replay starts: a quarter
  // of the way in.
  EXPECT_FLOAT_EQ(w->ui.knifeShop->coinAnim->NormalizedTime(), 0.25f);
}

TEST_F(ShopTest, WithoutARewardedVideoTheVideoButtonIsOffAndItsRequestStillCredits) {
  auto w = World(0, 1);
  w->Open("shop_fruit_open");
  EXPECT_FALSE(w->ui.foodShop->butRewarded->interactable());
  EXPECT_EQ(w->Tap("video"), Tap::NotInteractable);
  // Called directly because the button is off and would refuse the tap.
  w->ui.foodShop->OnVideoAdsClick();  // the ads facade grants "PlusCoin" at once
  EXPECT_EQ(w->ui.wallet->Money(), Config::CoinPerReward);
  // Holds because one fruit is still locked and a single default reward covers the default price.
  EXPECT_TRUE(w->ui.foodShop->butUnlock->interactable());  // the balance change refreshed the shop
}

}  // namespace
