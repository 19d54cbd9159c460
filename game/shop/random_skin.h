// The stand-alone random-unlock control: buys one random locked skin of a shop for CoinPerUnlock coins,
// finding the locked cells afresh on every press, and brings the fruit catalogue's unlocked fruit up to
// date on every press that finds one. An unlock made here also leaves the shop's list of locked cells and
// refreshes its coin controls, so the shop's own unlock never charges for this skin again.
#pragma once

#include "engine/scene/component.h"

class FoodItems;
class ShopManager;
class Wallet;

class RandomSkin : public engine::ComponentOf<RandomSkin> {
 public:
  // Scene settings.
  FoodItems* foodItems = nullptr;
  ShopManager* shopManager = nullptr;  // the fruit shop, whose catalogue is the one brought up to date

  // The control's press.
  void GetRandomSkin();

  void Inject(engine::Container& c) override;

 private:
  Wallet* wallet = nullptr;  // injected
};
