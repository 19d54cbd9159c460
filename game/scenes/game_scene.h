// The play scene "Game", built in code: the level generator and its pools, the run rig with the camera,
// both knives and their lane triggers, the track and the theme, the heads-up display and the two touch
// halves. Everything the scene is built from outlives it (GameContent); the scene registers its shared
// objects (score manager, level goal, run camera) with its container.
#pragma once

#include "engine/animation/animator_controller.h"
#include "game/level/catalogue_loader.h"
#include "game/level/level_templates.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioMixer;
class Scene;
}  // namespace engine

// What every load of the Game scene is made from; built once at start.
struct GameContent {
  LevelCatalogues* catalogues = nullptr;
  LevelTemplates templates;
  std::shared_ptr<const engine::AnimatorController> knifeController;
  std::shared_ptr<const engine::AnimatorController> pulseController;  // "Up": a label's little jump
  std::vector<std::string> comboSprites;                              // combo 1..5
  std::shared_ptr<engine::AudioMixer> mixer;  // the sound player's: "MusicVolume", "SoundsVolume"
  bool developerTools = false;                // the developer panel, frame-time overlay, touch test panel
};

// Builds the shared parts of GameContent (controllers, sprites); the catalogues and templates are given.
GameContent MakeGameContent(LevelCatalogues& catalogues, const LevelTemplates& templates);

// The whole play scene: the run, then its screens and the game state controller over it.
void BuildGameScene(engine::Scene& scene, const GameContent& content);
// The run alone (no menu, end screens, shops or controller), from the builders of run_scene_builders.h in
// their order: for tests of the run and of single screens.
void BuildRunScene(engine::Scene& scene, const GameContent& content);
