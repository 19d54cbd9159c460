// The coin wallet.
#include "game/shop/wallet.h"

#include "engine/di/container.h"
#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/saturating.h"
#include "game/services/analytics_helper.h"
#include "game/shop/food_shop_manager.h"
#include "game/shop/knife_shop_manager.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

// The difference is taken in 64 bits, where two 32-bit values cannot overflow, and only then
// clamped. For example -2147483000 - 1000 gives -2147484000, which is returned as -2147483648
// instead of wrapping to a large positive balance.
int32_t SatSub(int32_t a, int32_t b) {
  const int64_t r = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace

int32_t Wallet::LevelReward() {
  return std::max(0, BrenvoLibs::Config::CoinBonusEachLevel);
}

void Wallet::Inject(engine::Container& c) {
  soundManager = c.TryResolve<SoundManager>();
  signalBus = &engine().signals();
  analyticsHelper = c.Resolve<BrenvoLibs::AnalyticsHelper>();
  foodShopManager = c.Resolve<FoodShopManager>();
  knifeShopManager = c.Resolve<KnifeShopManager>();
}

// The balance has to be read before the hook is added: a save in between would write the initial 0
// over the stored coins.
void Wallet::Awake() {
  money = engine().prefs().GetInt(Keys::Money, 0);
  // Whoever saves the store while the scene lives (the rate popup saves at once) saves the balance too,
  // so a purchase never reaches the disk without its price.
  saveHook = engine().prefs().AddBeforeSave([this] { WriteMoney(); });
  Refresh();
}

void Wallet::Start() {
  rewardSubscription = signalBus->Subscribe<Signals::RewardItem>(
      [this](const Signals::RewardItem& s) { OnRewarded(s); }, &scene());
}

// The hook captures `this`, so it is removed before the wallet goes away; from then on no save can
// carry the balance, hence the last direct write.
void Wallet::OnDestroy() {
  // The bus ends scene subscriptions at unload; this also covers a wallet destroyed on its own.
  if (rewardSubscription != 0) signalBus->Unsubscribe<Signals::RewardItem>(rewardSubscription);
  rewardSubscription = 0;
  engine().prefs().RemoveBeforeSave(saveHook);
  saveHook = 0;
  WriteMoney();
}

void Wallet::WriteMoney() {
  engine().prefs().SetInt(Keys::Money, money);
}

// The cost is logged as asked, even where the subtraction was clamped.
void Wallet::Buy(std::string_view itemName, int32_t cost) {
  money = SatSub(money, cost);
  if (analyticsHelper) analyticsHelper->LogSpendVirtualCurrency(std::string(itemName), cost);
  Refresh();
}

void Wallet::AddMoneyTest() {
  money = SatAdd(money, kAddMoneyTest);
  Refresh();
}

// Shared by the level, double and rewarded claims, so each of them is reported to analytics as
// earned currency.
void Wallet::AddMoney(int32_t value) {
  money = SatAdd(money, value);
  Refresh();
  if (analyticsHelper) analyticsHelper->LogEarnVirtualCurrency(value);
}

// Called after each change of `money`, so the label and both shops follow the same balance.
void Wallet::Refresh() {
  if (moneyText) moneyText->text(Brenvo::BrenvoUtils::IntToString(money));
  if (foodShopManager) foodShopManager->OnRefreshCoins();
  if (knifeShopManager) knifeShopManager->OnRefreshCoins();
}

// Products other than these two are ignored here. ClaimExtra pays the fixed 60, PlusCoin the
// configured amount.
void Wallet::OnRewarded(const Signals::RewardItem& signal) {
  if (signal.Equals(Product::ClaimExtra)) {
    AddMoney(kClaimExtra);
  } else if (signal.Equals(Product::PlusCoin)) {
    AddMoney(BrenvoLibs::Config::CoinPerReward);
  }
}
