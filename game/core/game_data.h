// Process-wide progress: the current level and the best score, loaded from and written to the store.
#pragma once

#include <cstdint>

namespace engine {
class PreferenceStore;
}

class GameData {
 public:
  GameData() = delete;

  static int32_t Level() { return level; }
  static int32_t BestScore() { return bestScore; }

  // "Level" (absent: 1) and "BestScore" (absent: 0).
  static void LoadGame(const engine::PreferenceStore& store);
  // One level more, written at once under "Level" (saturates at the 32-bit limit).
  static void LevelUp(engine::PreferenceStore& store);
  // Only a strictly higher score is kept and written.
  static void SaveBestScore(engine::PreferenceStore& store, int32_t newScore);
  // Writes `newScore` under "BestScore" when it beats the stored value, and leaves the best in memory as
  // it was: a level under way (saved as the app goes to the background) still shows and celebrates its
  // record against the best it set out to beat. SaveBestScore at the level's end takes it in.
  static void StoreBestScore(engine::PreferenceStore& store, int32_t newScore);

 private:
  static inline int32_t level = 0;  // zero until LoadGame
  static inline int32_t bestScore = 0;
};
