// One knife: held down it chops; its blade volume opens for 0.1 s at each stroke of the chop animation,
// and what it touches is judged by tag: fruit pieces are cut, wood jars it, metal breaks it, the finish
// line ends the run won. The knives travel with the run camera, which also sets their chop speed.
#pragma once

#include "engine/animation/animator.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/signals/signal_bus.h"

#include <limits>
#include <string_view>

class CameraManager;
class LevelAim;
class RunLog;
class ScoreManager;
class SliceableData;
class SoundManager;
class Vibration;

class Player : public engine::ComponentOf<Player> {
 public:
  // Scene settings.
  CameraManager* cameraManager = nullptr;
  Player* otherPlayer = nullptr;
  engine::Animator* anim = nullptr;
  engine::Collider* knifeCollider = nullptr;  // the blade
  engine::ParticleSystem* sliceParticles = nullptr;
  bool isMainPlayer = false;  // the right-lane knife
  bool tapByKey = false;      // the space bar drives it too (honoured on the second knife only)

  bool IsSlicing() const { return isSlicing; }
  void KnifeDown();
  void KnifeUp();
  void ChangeKnifeSpeed(float kspeed);
  void Revive();
  void ActivateKnife();
  void AnimOnFinish();
  void FinishShake();
  // The knife has reached the finish line (its blade or its reach volume touched it): the run is won
  // once, and the line reports no further contact.
  void ReachFinish(engine::GameObject& finish);
  float LastSpeed() const { return lastSpeed; }

  void Inject(engine::Container& c) override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  bool CallMethod(std::string_view name) override;

 private:
  void DeactivateKnife();
  void Cut(engine::GameObject& slice);
  void Hit();
  void Break();
  void Finish();
  engine::Routine FinishThenGameOver();

  // Injected.
  engine::SignalBus* signalBus = nullptr;
  ScoreManager* scoreManager = nullptr;
  LevelAim* levelAnim = nullptr;
  SoundManager* soundManager = nullptr;
  Vibration* vibration = nullptr;
  RunLog* runLog = nullptr;

  bool isSlicing = false;
  const SliceableData* lastSliceData = nullptr;
  float lastSpeed = 0;
  // Metal at or behind this z was under or just ahead of the knife at its revive: it breaks nothing.
  float revivedPastZ = -std::numeric_limits<float>::infinity();
};

// A volume at the blade's depth that is always open, above the fruit: a knife that is not chopping
// still reaches the finish line, so letting go of both knives never leaves a run without an end.
class FinishReach : public engine::ComponentOf<FinishReach> {
 public:
  Player* player = nullptr;  // scene setting
  void OnTriggerEnter(engine::Collider& other) override;
};

// The knife model of a skin: a whole variant, and a broken one copied at each break.
class Knife : public engine::ComponentOf<Knife> {
 public:
  engine::GameObject* broken = nullptr;  // inactive template of the broken knife
  engine::GameObject* whole = nullptr;
  engine::ObjectRef temporalBroken;

  void Break();
  void Revive();
  bool CallMethod(std::string_view name) override;
  void OnCloned(const engine::CloneMap& map) override {
    broken = map.Map(broken);
    whole = map.Map(whole);
  }
};
