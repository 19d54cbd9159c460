// Stored progress: defaults, level-ups and the best score.
#include "game/core/game_data.h"

#include "engine/prefs/preference_store.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

// Runs GameData's static progress against a store in a temporary folder, checking both the value
// in memory and the one written.
TEST(GameData, FreshStartLevelUpsAndBestScore) {
  TempDir dir;
  engine::PreferenceStore store(dir.path);
  GameData::LoadGame(store);
  EXPECT_EQ(GameData::Level(), 1);
  EXPECT_EQ(GameData::BestScore(), 0);
  GameData::LevelUp(store);
  GameData::LevelUp(store);
  EXPECT_EQ(store.GetInt("Level"), 3);
  GameData::SaveBestScore(store, 40);
  GameData::SaveBestScore(store, 40);  // equal: nothing written
  GameData::SaveBestScore(store, 10);
  EXPECT_EQ(store.GetInt("BestScore"), 40);
  // The largest int32 level: one more would overflow, so LevelUp must leave it as it is.
  store.SetInt("Level", INT32_MAX);
  GameData::LoadGame(store);
  GameData::LevelUp(store);
  EXPECT_EQ(GameData::Level(), INT32_MAX) << "saturates, never wraps";
}
