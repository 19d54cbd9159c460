// The random-unlock control.
#include "game/shop/random_skin.h"

#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/engine.h"
#include "game/core/config.h"
#include "game/level/food_items.h"
#include "game/level/skin.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"
#include "game/shop/wallet.h"

#include <string>
#include <vector>

// Buys one random locked skin of the linked shop with the injected wallet. The locked cells are
// gathered from the skins' stored marks on each press, and the shop is told of the unlock so that
// its own list stays in step. Without a shop, or with nothing locked, the press ends early.
void RandomSkin::Inject(engine::Container& c) {
  wallet = c.Resolve<Wallet>();
}

void RandomSkin::GetRandomSkin() {
  if (!shopManager) return;
  engine::PreferenceStore& prefs = engine().prefs();
  std::vector<ShopItem*> locked;
  for (ShopItem* item : shopManager->ShopItems())
    if (item->Skin() && !item->Skin()->IsUnlocked(prefs)) locked.push_back(item);
  if (locked.empty()) {
    engine::Log::Get().Info(std::string(ShopManager::kNoMoreLocked) + shopManager->gameObject().name());
    return;
  }
  // Drawn before the balance is looked at, as the shop's own unlock does.
  const int index = engine().random().Range(0, static_cast<int>(locked.size()));
  // When the coins do not suffice, the drawn cell is simply dropped and the fruit update below
  // still runs.
  if (wallet && wallet->CanBuy(BrenvoLibs::Config::CoinPerUnlock)) {
    ShopItem& item = *locked[static_cast<size_t>(index)];
    Skin& skin = *item.Skin();
    const engine::GameObject* tmpl = skin.Template();
    wallet->Buy(tmpl ? tmpl->name() : skin.name(), BrenvoLibs::Config::CoinPerUnlock);
    // The mark is stored before UpdateItem, which reads it back to switch lock and display.
    skin.IsUnlocked(prefs, true);
    item.UpdateItem();
    shopManager->OnItemUnlocked(item);
  }
  if (foodItems) foodItems->UpdateUnlockedFood(prefs);
}
