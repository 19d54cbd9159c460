// Stored progress.
#include "game/core/game_data.h"

#include "engine/prefs/preference_store.h"
#include "game/core/const.h"
#include "game/core/saturating.h"

// Mirrors the stored level and best score in static fields. LoadGame has to come first: level
// starts at 0, so an earlier LevelUp would write 1 over the saved level.
void GameData::LoadGame(const engine::PreferenceStore& store) {
  level = store.GetInt(Keys::Level, 1);
  bestScore = store.GetInt(Keys::BestScore, 0);
}

void GameData::LevelUp(engine::PreferenceStore& store) {
  level = SatAdd(level, 1);
  store.SetInt(Keys::Level, level);
}

void GameData::SaveBestScore(engine::PreferenceStore& store, int32_t newScore) {
  if (newScore <= bestScore) return;
  bestScore = newScore;
  store.SetInt(Keys::BestScore, bestScore);
}

void GameData::StoreBestScore(engine::PreferenceStore& store, int32_t newScore) {
  // Compares with the store, not bestScore: after 120 is stored, 90 changes nothing.
  if (newScore > store.GetInt(Keys::BestScore, 0)) store.SetInt(Keys::BestScore, newScore);
}
