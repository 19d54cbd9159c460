// The fruit shop: the fruit catalogue under "ShopFruit". A selection only marks its cell; an unlock also
// brings the catalogue's unlocked fruit up to date, so the next lanes already lay the new fruit.
#pragma once

#include "game/shop/shop_manager.h"

class FoodItems;

class FoodShopManager : public engine::ComponentOf<FoodShopManager, ShopManager> {
 public:
  // Scene setting.
  FoodItems* foodItems = nullptr;

  // The base unlock; after an unlock, UpdateUnlockedFood of the catalogue.
  void GetRandomSkin();

  void Start() override;
};
