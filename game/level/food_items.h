// The fruit catalogue: every fruit in catalogue order, the fruit ids, the unlocked fruit and the largest
// room an unlocked fruit takes. It outlives scenes; the level generator calls Init at every level load.
#pragma once

#include "game/level/sliceable_data.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class PreferenceStore;
}

class FoodItems {
 public:
  FoodItems() = default;
  FoodItems(const FoodItems&) = delete;
  FoodItems& operator=(const FoodItems&) = delete;

  // Appends a fruit (the catalogue's order is the order of Add). For the loader and tests.
  SliceableData& Add(std::unique_ptr<SliceableData> fruit);

  // listSkins := the fruit in order; ids 0..n-1; then UpdateUnlockedFood. maxDistance starts at 0.
  void Init(const engine::PreferenceStore& store);
  // unlockedFood := the unlocked fruit in order; then raises maxDistance (it never falls without Init).
  void UpdateUnlockedFood(const engine::PreferenceStore& store);

  // The fruit at index `id`; an id outside 0..TotalItems()-1 is a programmer error (assertion).
  Skin& GetSkinById(int32_t id) const;
  const std::vector<SliceableData*>& UnlockedFood() const { return unlockedFood; }
  int32_t TotalItems() const { return static_cast<int32_t>(foodItems.size()); }
  int32_t TotalUnlockItems() const { return static_cast<int32_t>(unlockedFood.size()); }
  float MaxDistance() const { return maxDistance; }
  const std::vector<Skin*>& ListSkins() const { return listSkins; }
  const std::vector<SliceableData*>& Items() const { return foodItems; }  // all fruit, catalogue order
  SliceableData* Find(std::string_view assetName) const;

 private:
  void SetSkinId();
  void FindMaxDistance(const engine::PreferenceStore& store);

  std::vector<std::unique_ptr<SliceableData>> owned_;
  std::vector<SliceableData*> foodItems;
  std::vector<Skin*> listSkins;
  std::vector<SliceableData*> unlockedFood;
  float maxDistance = 0.0f;
};
