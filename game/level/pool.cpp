// Lane pools: start copies, lookups by a scan from the start, growth on demand.
#include "game/level/pool.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "game/core/const.h"
#include "game/core/saturating.h"
#include "game/level/food_items.h"
#include "game/level/sliceable.h"

// Fills the pool with inactive copies, hands out free ones by scanning from the start, and makes
// another when the scan finds none. A copy's active flag is the sole record of its being in use,
// so the caller must activate what it gets before asking again, or the same copy comes back. The
// id and kind lists run parallel to the copy lists, index for index.
void Pool::Init() {
  ENGINE_ASSERT(foodItems != nullptr,
                "Pool::Init: foodItems is not set; the scene must give the pool its catalogue");
  // A negative size counts as 0, since the cast to size_t would turn it into a huge reserve; size
  // 5 with 8 unlocked fruits reserves 40.
  const int32_t fruitCopies = SatMul(size > 0 ? size : 0, foodItems->TotalUnlockItems());
  pool = {};
  poolSkinId = {};
  pool.reserve(static_cast<size_t>(fruitCopies));
  poolSkinId.reserve(static_cast<size_t>(fruitCopies));
  // Ids are read first: a copy's Awake must not change the list being walked.
  const std::vector<SliceableData*>& unlocked = foodItems->UnlockedFood();
  for (size_t f = 0; f < unlocked.size(); ++f)
    for (int32_t i = 0; i < size; ++i) AddNewItem(unlocked[f]->Id);

  const int32_t obsCopies = SatMul(sizeObstacle > 0 ? sizeObstacle : 0, 2);
  poolObs = {};
  poolIsMetal = {};
  poolObs.reserve(static_cast<size_t>(obsCopies));
  poolIsMetal.reserve(static_cast<size_t>(obsCopies));
  for (int32_t i = 0; i < sizeObstacle; ++i) {
    AddNewObsItem(0);
    AddNewObsItem(1);
  }
}

engine::GameObject& Pool::Get(int32_t skinId) {
  for (size_t i = 0; i < pool.size(); ++i) {
    engine::GameObject* copy = pool[i];
    // The tag test passes over an inactive copy whose root is not marked whole.
    if (!copy->activeSelf() && poolSkinId[i] == skinId && copy->CompareTag(Const::TagSliceParent))
      return *copy;
  }
  return AddNewItem(skinId);
}

engine::GameObject& Pool::GetObs(int32_t isMetal) {
  for (size_t i = 0; i < poolObs.size(); ++i)
    if (!poolObs[i]->activeSelf() && poolIsMetal[i] == isMetal) return *poolObs[i];
  return AddNewObsItem(isMetal);
}

void Pool::ReInit() {
  for (engine::GameObject* copy : pool) {
    if (!copy->activeSelf()) continue;
    // Restores the root's SliceParent tag, without which Get would skip this copy from then on.
    if (auto* s = copy->GetComponent<Sliceable>()) s->ReInitChildren();
    copy->SetActive(false);
  }
  for (engine::GameObject* copy : poolObs)
    if (copy->activeSelf()) copy->SetActive(false);
}

// The template must exist before the first call, which Init already makes.
engine::GameObject& Pool::AddNewItem(int32_t skinId) {
  engine::GameObject* tmpl = foodItems->GetSkinById(skinId).Template();
  ENGINE_ASSERT(tmpl != nullptr,
                "Pool::AddNewItem: the fruit has no template; build the level templates first");
  engine::GameObject& copy = engine().Instantiate(*tmpl, &gameObject());
  // Gives the copy the template's own rotation, whatever the turn of the pool object it hangs
  // under.
  copy.rotation(tmpl->rotation());
  copy.SetActive(false);
  // Push to both lists together: Get reads the skin id at the copy's index.
  pool.push_back(&copy);
  poolSkinId.push_back(skinId);
  return *pool.back();
}

engine::GameObject& Pool::AddNewObsItem(int32_t isMetal) {
  engine::GameObject* tmpl = isMetal != 0 ? metal.get() : desk.get();
  ENGINE_ASSERT(tmpl != nullptr, "Pool::AddNewObsItem: the desk or metal template is not set");
  engine::GameObject& copy = engine().Instantiate(*tmpl, &gameObject());
  copy.SetActive(false);
  poolObs.push_back(&copy);
  poolIsMetal.push_back(isMetal);
  return *poolObs.back();
}

// Points a cloned pool at its own copies instead of the original's; ids and kinds are plain
// numbers and need no mapping.
void Pool::OnCloned(const engine::CloneMap& map) {
  for (auto& c : pool) c = map.Map(c);
  for (auto& c : poolObs) c = map.Map(c);
}
