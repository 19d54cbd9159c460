// The fruit shop.
#include "game/shop/food_shop_manager.h"

#include "engine/engine.h"
#include "game/core/const.h"
#include "game/level/food_items.h"

// Fills the skins before Init, which builds the grid from them, and refreshes the unlocked fruit
// only after a successful unlock.
void FoodShopManager::Start() {
  if (foodItems) skins = foodItems->ListSkins();
  Init(Const::ShopFruit);
}

void FoodShopManager::GetRandomSkin() {
  if (ShopManager::GetRandomSkin() && foodItems) foodItems->UpdateUnlockedFood(engine().prefs());
}
