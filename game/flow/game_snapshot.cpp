// Reading the game's state for its reports.
#include "game/flow/game_snapshot.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/level/catalogue_loader.h"
#include "game/level/skin.h"
#include "game/level/speed_helper.h"
#include "game/run/player.h"
#include "game/scoring/score_manager.h"
#include "game/shop/wallet.h"

// Depends on the store alone, so it also works with no scene loaded. An absent key gives the same
// value as the matching StoredProgress initialiser.
StoredProgress ReadStoredProgress(const engine::PreferenceStore& store) {
  StoredProgress p;
  p.level = store.GetInt(Keys::Level, 1);
  p.bestScore = store.GetInt(Keys::BestScore, 0);
  p.money = store.GetInt(Keys::Money, 0);
  p.vibration = store.GetInt(Keys::Vibration, 0);
  p.music = store.GetInt(Keys::Music, 0);
  p.sounds = store.GetInt(Keys::Sounds, 0);
  return p;
}

GameSnapshot TakeGameSnapshot(engine::Engine& engine) {
  GameSnapshot s;
  s.stored = ReadStoredProgress(engine.prefs());
  s.level = GameData::Level();
  s.speed = SpeedHelper::Speed();
  // The stored balance stands unless the scene's container holds a Wallet; the return below for a
  // missing scene relies on it.
  s.money = s.stored.money;
  engine::Scene* scene = engine.activeScene();
  if (!scene) return s;
  s.scene = scene->name();
  if (Wallet* wallet = scene->container().TryResolve<Wallet>()) s.money = wallet->Money();
  // The knives are the ones the score manager scores: the scene's own wiring, not a search by name.
  ScoreManager* score = scene->container().TryResolve<ScoreManager>();
  // Leaves the run's fields at their defaults: inRun false, combo and score 0, both knives up.
  if (!score) return s;
  s.inRun = true;
  s.combo = score->Combo();
  s.score = score->Score();
  if (Player* right = score->mainPlayer) {
    s.rightKnifeDown = right->IsSlicing();
    s.knifeZ = right->gameObject().position().z;
  }
  // Either player may be unset; its knife then reads as up.
  if (Player* left = score->secondPlayer) s.leftKnifeDown = left->IsSlicing();
  return s;
}

StoredSkins ReadStoredSkins(const LevelCatalogues& catalogues, const engine::PreferenceStore& store) {
  StoredSkins s;
  // Only bare asset names are listed, with no mark of their shop, so a name used in both
  // catalogues would appear twice if unlocked in both.
  for (Skin* skin : catalogues.knives.Items())
    if (skin->IsUnlocked(store)) s.unlocked.push_back(skin->name());
  for (Skin* skin : catalogues.food.ListSkins())
    if (skin->IsUnlocked(store)) s.unlocked.push_back(skin->name());
  // The selection is reported as stored, without checking it against the unlocked list.
  s.knife = store.GetString(Const::ShopKnife, "Default");
  s.fruit = store.GetString(Const::ShopFruit, "Default");
  return s;
}
