// The one reading of the game's state for whatever reports it (the per-tick state log, the page's
// snapshot, the run report's stored progress): plain values, taken in one place so that they agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine
struct LevelCatalogues;

// What the store holds (or will at its next save): not the scene's own copies of it.
struct StoredProgress {
  int32_t level = 1;      // "Level" (absent: 1)
  int32_t bestScore = 0;  // "BestScore"
  int32_t money = 0;      // "Money"
  // The settings' switches (absent: 0).
  int32_t vibration = 0;
  int32_t music = 0;
  int32_t sounds = 0;
};

struct GameSnapshot {
  std::string_view scene;  // the active scene's name; empty between scenes. Valid while that scene lives
  bool inRun = false;      // a Game scene with its score manager is loaded (the menu counts: the run waits)
  // Down (slicing) by lane: the right lane's is the main knife. Both up outside a run.
  bool rightKnifeDown = false;
  bool leftKnifeDown = false;
  float knifeZ = 0;   // the main knife's z; 0 outside a run
  int32_t combo = 0;  // 1 to 5 in a run; 0 (no combo at all) outside one
  int32_t score = 0;
  int32_t level = 0;  // the level the game plays, as the scene loaded it: 0 before the Game scene first loads
  int32_t money = 0;  // the wallet's balance while a Game scene holds one, else the stored one
  float speed = 0;    // the run's speed (scene units a second)
  StoredProgress stored;
};

// Reads; changes nothing and allocates nothing.
GameSnapshot TakeGameSnapshot(engine::Engine& engine);
StoredProgress ReadStoredProgress(const engine::PreferenceStore& store);

// The skins the store holds as unlocked, knives then fruit in catalogue order, and the selected one of
// each shop (absent: "Default").
struct StoredSkins {
  std::vector<std::string> unlocked;
  std::string knife;
  std::string fruit;
};
StoredSkins ReadStoredSkins(const LevelCatalogues& catalogues, const engine::PreferenceStore& store);
