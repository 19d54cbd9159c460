// Skins and the fruit catalogue: the stored unlock flag, ids, the unlocked list and maxDistance.
#include "game/level/food_items.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

#include <optional>

namespace {

using leveltest::Fruit;

// Exercises an item's unlock flag in a preference store, and the ids, unlocked list and maximum
// distance that FoodItems derives from its items. Items go in with Add, Init then reads the store,
// and UpdateUnlockedFood reads it again later. The catalogue keeps its own result between those
// calls, so a change in the store stays unseen until one of them runs. Each test builds its own
// in-memory store, so no flag carries over from one test to another.
TEST(Skin, IsUnlockedOnlyByAStoredOneOrThePreunlockedFlag) {
  struct Case {
    std::optional<int32_t> stored;
    bool preunlocked;
    bool unlocked;
  };
  // Only a stored 1 unlocks: 2 and -1 read as locked, so a plain non-zero test would fail here.
  // The preunlocked flag wins even over a stored 0.
  for (Case c : {Case{std::nullopt, false, false}, Case{std::nullopt, true, true}, Case{0, false, false},
                 Case{0, true, true}, Case{1, false, true}, Case{1, true, true}, Case{2, false, false},
                 Case{2, true, true}, Case{-1, false, false}}) {
    auto store = leveltest::MemoryStore();
    auto f = Fruit("Kiwi", 1.0f, c.preunlocked);
    if (c.stored) store->SetInt("KiwiIsUnlocked", *c.stored);
    EXPECT_EQ(f->IsUnlocked(*store), c.unlocked)
        << "stored " << (c.stored ? std::to_string(*c.stored) : "none") << ", preunlocked " << c.preunlocked;
  }
  auto store = leveltest::MemoryStore();
  store->SetString("KiwiIsUnlocked", "1");  // a string is not the integer 1
  EXPECT_FALSE(Fruit("Kiwi", 1.0f, false)->IsUnlocked(*store));
}

TEST(Skin, WritingAnyValueStoresOne) {
  auto store = leveltest::MemoryStore();
  auto f = Fruit("Kiwi", 1.0f, false);
  EXPECT_EQ(f->UnlockKey(), "KiwiIsUnlocked");
  // The two-argument form is the setter, and it ignores the value: passing false still stores 1.
  // The fallback -7 in the next check tells a missing key from a stored number.
  f->IsUnlocked(*store, false);
  EXPECT_EQ(store->GetInt("KiwiIsUnlocked", -7), 1);
  EXPECT_TRUE(f->IsUnlocked(*store));
  // Two items with the same asset name share one flag.
  KnifeSkin knife("Kiwi");
  EXPECT_TRUE(knife.IsUnlocked(*store));
}

TEST(FoodItems, InitNumbersTheFruitAndListsTheUnlockedInOrder) {
  auto store = leveltest::MemoryStore();
  FoodItems food;
  food.Add(Fruit("A", 1.5f, true));
  food.Add(Fruit("B", 2.0f, false));
  food.Add(Fruit("C", 2.0f, true));
  food.Add(Fruit("D", 1.0f, false));
  // Must come before Init, which reads the flags. D is then unlocked by the store alone, while A
  // and C are unlocked by their own flag.
  store->SetInt("DIsUnlocked", 1);
  food.Init(*store);
  ASSERT_EQ(food.TotalItems(), 4);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(food.GetSkinById(k).Id, k);
    EXPECT_EQ(&food.GetSkinById(k), food.ListSkins()[static_cast<size_t>(k)]);
  }
  EXPECT_EQ(food.TotalUnlockItems(), 3);
  std::vector<std::string> names;
  for (SliceableData* f : food.UnlockedFood()) names.push_back(f->name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_FLOAT_EQ(food.MaxDistance(), 2.0f) << "unlocked 1.5, 2 and 1";
}

TEST(FoodItems, MaxDistanceRisesWithUnlocksAndFallsOnlyAtInit) {
  auto store = leveltest::MemoryStore();
  FoodItems food;
  // The maximum never drops below zero: with rooms 0 and -2 unlocked it is 0, not -2.
  food.Add(Fruit("Flat", 0.0f, true));
  food.Add(Fruit("Back", -2.0f, true));
  food.Add(Fruit("Far", 3.0f, false));
  food.Init(*store);
  EXPECT_FLOAT_EQ(food.MaxDistance(), 0.0f) << "only zero and negative rooms are unlocked";
  food.GetSkinById(2).IsUnlocked(*store, true);
  EXPECT_EQ(food.TotalUnlockItems(), 2) << "nothing changes until UpdateUnlockedFood";
  food.UpdateUnlockedFood(*store);
  EXPECT_EQ(food.TotalUnlockItems(), 3);
  EXPECT_FLOAT_EQ(food.MaxDistance(), 3.0f);
  store->SetInt("FarIsUnlocked", 0);  // locked again behind the catalogue's back
  food.UpdateUnlockedFood(*store);
  EXPECT_EQ(food.TotalUnlockItems(), 2);
  EXPECT_FLOAT_EQ(food.MaxDistance(), 3.0f) << "never lowered without Init";
  // Init works the maximum out afresh. With Far locked again only 0 and -2 count, so 3 falls back
  // to 0.
  food.Init(*store);
  EXPECT_FLOAT_EQ(food.MaxDistance(), 0.0f);
}

TEST(FoodItemsDeathTest, AnIdOutsideTheCatalogueIsAProgrammerError) {
  auto store = leveltest::MemoryStore();
  FoodItems food;
  food.Add(Fruit("A", 1.0f));
  food.Init(*store);
  // With one item the only valid id is 0, so 1 and -1 are the nearest bad ids on either side.
  EXPECT_DEATH(food.GetSkinById(1), "GetSkinById: id out of range");
  EXPECT_DEATH(food.GetSkinById(-1), "GetSkinById: id out of range");
}

}  // namespace
