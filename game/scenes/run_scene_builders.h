// The builders of the run part of the Game scene, one job each. BuildRunScene calls them in the order
// below, and that order is part of what they promise: objects are created in it (the pools before the
// generator, the knives before the lane triggers), so a replay sees the same scene. Tests call them to
// build the parts of the run they need exactly as the game does.
#pragma once

#include "game/scenes/game_scene.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class ParticleSystem;
class Rigidbody;
class Scene;
class Text;
}  // namespace engine
class AimHolder;
class CameraManager;
class LevelAim;
class Player;
class Pool;
class ScoreManager;

// "Theme": the fog, the horizon band drawn as the sky and the level theme over the catalogue's gradients.
void BuildTheme(engine::Scene& s, const GameContent& content);

// The heads-up display's parts the run's managers drive.
struct RunHud {
  engine::GameObject* safe = nullptr;  // "HUD/Safe": the safe area the labels and the run hints sit in
  engine::Text* levelText = nullptr;
  engine::Text* scoreText = nullptr;
  engine::Animator* scoreAnim = nullptr;  // content.pulseController
  engine::Image* comboImage = nullptr;
  engine::Image* comboFill = nullptr;
  engine::Animator* comboAnim = nullptr;  // content.pulseController
  AimHolder* aimHolder = nullptr;         // the goal's gauge
};
// "HUD": its canvas, the rage glow, the level and score labels, the combo badge with its gauge, the goal's
// gauge. Reads content.pulseController and content.comboSprites.
RunHud BuildHud(engine::Scene& s, const GameContent& content);

// "ScoreManager" over the HUD's labels and combo badge, bound in the scene's container. Its knives are
// set once they exist (BuildRunScene).
ScoreManager& BuildScoreManager(engine::Scene& s, const GameContent& content, const RunHud& hud);
// "LevelAim", the level goal over the goal's gauge, bound in the scene's container.
LevelAim& BuildLevelAim(engine::Scene& s, AimHolder& gauge);

// The level generator's two lane pools.
struct LanePools {
  Pool* main = nullptr;
  Pool* second = nullptr;
};
// The lane anchors, the two pools and then the generator "Level" (PoolManager, bound in the container):
// the pools come first, so the copies the generator makes when it wakes join physics at load.
LanePools BuildLevelGenerator(engine::Scene& s, const GameContent& content);

// The run rig as BuildRig leaves it: one kinematic body carrying the camera (its shake and speed lines
// are wired by BuildRunCamera, once the knives exist).
struct RunRig {
  engine::GameObject* rig = nullptr;             // "Rig": the knives and the lane triggers go under it
  engine::Rigidbody* body = nullptr;             // kinematic
  engine::GameObject* shakeNode = nullptr;       // "Rig/CameraShake", parent of "MainCamera"
  engine::ParticleSystem* speedLines = nullptr;  // "SpeedLines" under the camera, inactive
};
RunRig BuildRig(engine::Scene& s);

// One knife under the rig ("MainKnife" on the right lane, or "SecondKnife"): its blade volume (closed),
// the skin's model with "Whole" and the inactive "Broken" template, the juice particles, its animator
// (content.knifeController, the only part of `content` it reads), its Player and its finish reach. The
// caller pairs the two knives and gives them their score and camera managers.
Player& BuildKnife(engine::Scene& s, engine::GameObject& rig, const GameContent& content, bool main);

// "MainTrigger" and "SecondTrigger" under the rig, behind each knife on its lane.
void BuildLaneTriggers(engine::Scene& s, engine::GameObject& rig);

// The camera's shake and the CameraManager on the rig (bound in the container), following both knives;
// each knife gets it as its camera manager.
CameraManager& BuildRunCamera(engine::Scene& s, const RunRig& rig, Player& mainKnife, Player& secondKnife);

// "Track": two rows (one per lane) of two segments that leapfrog ahead of `rig`.
void BuildTrack(engine::Scene& s, engine::GameObject& rig);

// "TouchControls": the right half holds the main knife and the left half the second, both served by the
// one dispatcher on "EventSystem".
void BuildTouchControls(engine::Scene& s, Player& mainKnife, Player& secondKnife);
