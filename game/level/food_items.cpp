// The fruit catalogue's run-time lists.
#include "game/level/food_items.h"

#include "engine/core/assert.h"

// Owns the fruit in one list and exposes them through raw-pointer lists that keep the same order.
// Adding fills only the owning list and foodItems; ids, the unlocked list and the largest distance
// follow when Init runs, so a fruit added later has no valid id until Init runs again.
SliceableData& FoodItems::Add(std::unique_ptr<SliceableData> fruit) {
  ENGINE_ASSERT(fruit != nullptr, "FoodItems::Add: pass a fruit, not null");
  // The raw pointer is taken first because the move below empties `fruit`.
  foodItems.push_back(fruit.get());
  owned_.push_back(std::move(fruit));
  return *owned_.back();
}

void FoodItems::Init(const engine::PreferenceStore& store) {
  maxDistance = 0.0f;
  // Cleared rather than reallocated: the same lists serve every level load.
  listSkins.clear();
  listSkins.reserve(foodItems.size());
  for (SliceableData* f : foodItems) listSkins.push_back(f);
  SetSkinId();
  UpdateUnlockedFood(store);
}

void FoodItems::UpdateUnlockedFood(const engine::PreferenceStore& store) {
  unlockedFood.clear();
  unlockedFood.reserve(listSkins.size());
  // The downcast holds because Init fills listSkins from foodItems alone.
  for (Skin* s : listSkins)
    if (s->IsUnlocked(store)) unlockedFood.push_back(static_cast<SliceableData*>(s));
  FindMaxDistance(store);
}

Skin& FoodItems::GetSkinById(int32_t id) const {
  ENGINE_ASSERT(
      id >= 0 && static_cast<size_t>(id) < listSkins.size(),
      "FoodItems::GetSkinById: id out of range; ids come from this catalogue's unlocked fruit after Init");
  return *listSkins[static_cast<size_t>(id)];
}

SliceableData* FoodItems::Find(std::string_view assetName) const {
  for (SliceableData* f : foodItems)
    if (f->name() == assetName) return f;
  return nullptr;
}

void FoodItems::SetSkinId() {
  for (size_t i = 0; i < listSkins.size(); ++i) listSkins[i]->Id = static_cast<int32_t>(i);
}

void FoodItems::FindMaxDistance(const engine::PreferenceStore& store) {
  // Locked fruit are skipped: with 1.3 unlocked and 2.2 locked, a start of 0 ends at 1.3.
  for (SliceableData* f : foodItems)
    if (f->IsUnlocked(store) && f->distance > maxDistance) maxDistance = f->distance;
}
