// The coin balance of the Game scene: loaded from "Money" when the wallet is created, shown on a label,
// credited by the claim operations and rewarded videos, debited by shop unlocks, reported to analytics,
// and written back under "Money" when the wallet is destroyed, the app goes to the background, or the store
// saves.
#pragma once

#include "engine/scene/component.h"
#include "engine/signals/signal_bus.h"
#include "game/core/signals.h"

#include <cstdint>
#include <string_view>

namespace engine {
class Text;
}
namespace BrenvoLibs {
class AnalyticsHelper;
}
class FoodShopManager;
class KnifeShopManager;
class SoundManager;

class Wallet : public engine::ComponentOf<Wallet> {
 public:
  static constexpr int32_t kClaimDouble = 60;      // ClaimDouble
  static constexpr int32_t kClaimExtra = 60;       // the rewarded "ClaimExtra"
  static constexpr int32_t kAddMoneyTest = 10000;  // the developer panel's coins

  // Scene setting.
  engine::Text* moneyText = nullptr;  // shows the balance, "N0"

  int32_t Money() const { return money; }
  // True when the balance is at least `cost` (equal is enough).
  bool CanBuy(int32_t cost) const { return money >= cost; }
  // Takes `cost` without checking the balance (callers ask CanBuy first), reports the spend, refreshes.
  void Buy(std::string_view itemName, int32_t cost);
  // A won level's coins, as the win screen shows them: the tuned CoinBonusEachLevel (30 unless served),
  // never negative.
  static int32_t LevelReward();
  void ClaimMoney() { AddMoney(LevelReward()); }
  void ClaimDouble() { AddMoney(kClaimDouble); }
  // Developer coins: no analytics event.
  void AddMoneyTest();

  void Inject(engine::Container& c) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void AddMoney(int32_t value);
  void Refresh();
  void OnRewarded(const Signals::RewardItem& signal);
  void WriteMoney();

  // Injected.
  SoundManager* soundManager = nullptr;  // received as the composition table says; the wallet plays nothing
  engine::SignalBus* signalBus = nullptr;
  BrenvoLibs::AnalyticsHelper* analyticsHelper = nullptr;
  FoodShopManager* foodShopManager = nullptr;
  KnifeShopManager* knifeShopManager = nullptr;

  // Balances saturate at the 32-bit limits instead of wrapping.
  int32_t money = 0;
  engine::SignalBus::SubscriptionId rewardSubscription = 0;
  int saveHook = 0;  // the store's before-save hook that writes the balance
};
