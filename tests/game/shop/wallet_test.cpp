// The wallet: the balance loaded, shown and written back (at unload and on going to the background),
// credits from claims and rewards, debits, the 32-bit limits, and the analytics events in "coin".
#include "game/shop/wallet.h"

#include "engine/ui/text.h"
#include "game/core/const.h"

#include "tests/game/shop/shop_world.h"
#include <gtest/gtest.h>

#include <climits>

namespace {

using BrenvoLibs::Config;

class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::ResetDefaults();
    w.AddKnife("Default", true);
    w.AddFruit("Default", true);
  }
  void TearDown() override { Config::ResetDefaults(); }

  Wallet& wallet() { return *w.ui.wallet; }
  std::string Label() { return wallet().moneyText->text(); }
  void Reward(std::string_view id) { w.eng->signals().Fire(Signals::RewardItem(std::string(id))); }
  // Another install whose store holds `money` when the scene first loads.
  static std::unique_ptr<shoptest::ShopWorld> World(int32_t money) {
    auto world = std::make_unique<shoptest::ShopWorld>();
    world->AddKnife("Default", true);
    world->AddFruit("Default", true);
    world->store->SetInt(Keys::Money, money);
    world->Load();
    return world;
  }

  shoptest::ShopWorld w;
};

TEST_F(WalletTest, AFreshInstallStartsWithNoCoinsAndAStoredBalanceIsShownGrouped) {
  w.Load();
  EXPECT_EQ(wallet().Money(), 0);
  EXPECT_EQ(Label(), "0");

  auto stored = World(12345);
  EXPECT_EQ(stored->ui.wallet->Money(), 12345);
  EXPECT_EQ(stored->ui.wallet->moneyText->text(), "12,345");
}

TEST_F(WalletTest, RewardsCreditTheirProductsAndReportEachEarnInCoin) {
  Config::CoinPerReward = 750;  // remote tuning reaches the reward
  w.Load();

  Reward(Product::PlusCoin);
  EXPECT_EQ(wallet().Money(), 750);
  Reward(Product::ClaimExtra);  // as the ads facade fires it, through the wallet's reward handler
  EXPECT_EQ(wallet().Money(), 810);
  Reward(Product::Continue);  // the game state controller's, not the wallet's
  Reward("plusCoin");         // ids compare exactly
  EXPECT_EQ(wallet().Money(), 810);
  EXPECT_EQ(Label(), "810");

  wallet().ClaimMoney();
  wallet().ClaimDouble();
  EXPECT_EQ(wallet().Money(), 900);

  auto earned = w.Earned();
  ASSERT_EQ(earned.size(), 4u);
  const int values[] = {750, 60, 30, 60};
  for (size_t i = 0; i < earned.size(); ++i) {
    EXPECT_EQ(earned[i]["virtual_currency_name"], "coin");
    EXPECT_EQ(earned[i]["value"], values[i]);
  }
}

TEST_F(WalletTest, TheDevelopersCoinsSendNoEventAndBuyingReportsTheItemAndPrice) {
  w.Load();
  wallet().AddMoneyTest();
  EXPECT_EQ(wallet().Money(), 10000);
  EXPECT_TRUE(w.Earned().empty());

  EXPECT_TRUE(wallet().CanBuy(10000));
  EXPECT_FALSE(wallet().CanBuy(10001));
  wallet().Buy("Knife Cleaver", 10000);
  EXPECT_EQ(wallet().Money(), 0);
  EXPECT_EQ(Label(), "0");
  auto spent = w.Spent();
  ASSERT_EQ(spent.size(), 1u);
  EXPECT_EQ(spent[0]["item_name"], "Knife Cleaver");
  EXPECT_EQ(spent[0]["virtual_currency_name"], "coin");
  EXPECT_EQ(spent[0]["value"], 10000);
}

TEST_F(WalletTest, TheBalanceStopsAtThe32BitLimits) {
  auto high = World(INT_MAX - 10);
  high->eng->signals().Fire(Signals::RewardItem(std::string(Product::ClaimExtra)));
  EXPECT_EQ(high->ui.wallet->Money(), INT_MAX);
  high->ui.wallet->AddMoneyTest();
  EXPECT_EQ(high->ui.wallet->Money(), INT_MAX);

  auto low = World(INT_MIN + 5);  // a debit that skipped CanBuy
  low->ui.wallet->Buy("Knife Cleaver", 500);
  EXPECT_EQ(low->ui.wallet->Money(), INT_MIN);
  low->ui.wallet->Buy("Knife Cleaver", INT_MIN);  // a negative price credits, without wrapping
  EXPECT_EQ(low->ui.wallet->Money(), 0);
}

TEST_F(WalletTest, TheBalanceIsWrittenWhenTheSceneEndsAndTheNextWalletStartsFromIt) {
  w.Load();
  Reward(Product::PlusCoin);
  EXPECT_EQ(w.store->GetInt(Keys::Money, -1), -1);  // held in memory while the scene lives
  w.Load();                                         // next level
  EXPECT_EQ(wallet().Money(), 500);
  EXPECT_EQ(w.store->GetInt(Keys::Money, -1), 500);
}

TEST_F(WalletTest, GoingToTheBackgroundWritesTheBalanceSoAKilledAppKeepsIt) {
  w.Load();
  Reward(Product::PlusCoin);
  wallet().ClaimMoney();

  // The app goes to the background: it saves the store, whose hook takes the wallet's balance; then the
  // system stops the process without an orderly exit, so no wallet is ever destroyed.
  ASSERT_TRUE(w.store->Save());
  engine::PreferenceStore relaunched(w.dir.path);
  relaunched.Load();
  EXPECT_EQ(relaunched.GetInt(Keys::Money, 0), 530);
}

}  // namespace
