// Knife controller.
#include "game/run/player.h"

#include "engine/engine.h"
#include "game/audio/sound_manager.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/run_log.h"
#include "game/core/saturating.h"
#include "game/core/signals.h"
#include "game/level/level_aim.h"
#include "game/level/sliceable.h"
#include "game/level/speed_helper.h"
#include "game/run/camera_manager.h"
#include "game/run/vibration.h"
#include "game/scoring/score_manager.h"

using BrenvoLibs::Config;

namespace {
constexpr float kFirstChopSpeed = 0.8f;
constexpr float kBladeOpenSeconds = 0.1f;
constexpr float kFinishWait = 0.3f;
constexpr int64_t kCutBuzzMs = 10;
constexpr float kShakeOnImpact = 0.5f;
constexpr float kShakeOnFinish = 0.2f;
constexpr float kReviveReactionSeconds = 1.5f;
constexpr float kBladeReach =
    1.0f;  // ahead of the knife: the blade's front (0.6) and a metal block's depth, with room
}  // namespace

// Vibration and RunLog are optional: they may be null and are tested before each use. The other
// services are used without a test, so they must be registered.
void Player::Inject(engine::Container& c) {
  signalBus = &engine().signals();
  scoreManager = c.Resolve<ScoreManager>();
  levelAnim = c.Resolve<LevelAim>();
  soundManager = c.Resolve<SoundManager>();
  vibration = c.TryResolve<Vibration>();
  runLog = c.TryResolve<RunLog>();
}

// A starting value only: CameraManager replaces it each time its 0.5 s counter runs out while the
// run moves.
void Player::Start() {
  ChangeKnifeSpeed(kFirstChopSpeed);
}

void Player::Update() {
  if (!tapByKey || SpeedHelper::Speed() <= 0 || isMainPlayer) return;
  const engine::Input& in = engine().input();
  if (in.GetKeyDown(engine::Key::Space))
    KnifeDown();
  else if (in.GetKeyUp(engine::Key::Space))
    KnifeUp();
}

// isSlicing records the hold itself, not the animation state; MyButton reads it to avoid pressing
// a knife that is already down.
void Player::KnifeDown() {
  isSlicing = true;
  anim->SetBool(Const::AnimStateSlice, true);
}

void Player::KnifeUp() {
  isSlicing = false;
  anim->SetBool(Const::AnimStateSlice, false);
}

void Player::ChangeKnifeSpeed(float kspeed) {
  anim->SetFloat(Const::AnimSlicingSpeed, kspeed);
}

// Called by the chop clip's event. The closing call is scheduled by name, so the string has to
// match the one CallMethod knows.
void Player::ActivateKnife() {
  knifeCollider->enabled(true);
  Invoke("DeactivateKnife", kBladeOpenSeconds);
}

void Player::DeactivateKnife() {
  knifeCollider->enabled(false);
}

// Entry point for calls made by name, from clip events and Invoke. It returns false for an unknown
// name, and also for Break or Revive when no Knife is found among the children.
bool Player::CallMethod(std::string_view name) {
  if (name == "ActivateKnife") {
    ActivateKnife();
  } else if (name == "DeactivateKnife") {
    DeactivateKnife();
  } else if (name == "FinishShake") {
    FinishShake();
  } else if (name == "Break" || name == "Revive") {
    // The chop animation's events for the knife model: passed on to the current skin's Knife.
    Knife* knife = gameObject().GetComponentInChildren<Knife>();
    if (!knife) return false;
    return knife->CallMethod(name);
  } else {
    return false;
  }
  return true;
}

void Player::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (o.CompareTag(Const::TagSlice)) {
    Cut(o);
  } else if (o.CompareTag(Const::TagDesk)) {
    Hit();
  } else if (o.CompareTag(Const::TagMetal)) {
    // revivedPastZ starts at minus infinity, so before the first revive any metal breaks the
    // knife.
    if (o.position().z > revivedPastZ) Break();
  } else if (o.CompareTag(Const::TagFinish)) {
    ReachFinish(o);
  }
}

// Blade and reach volumes of both knives can touch the same line. The first contact deactivates
// it, and later ones stop at this check, so the win is handled once.
void Player::ReachFinish(engine::GameObject& finish) {
  if (!finish.activeInHierarchy()) return;
  Finish();
  finish.SetActive(false);
}

void FinishReach::OnTriggerEnter(engine::Collider& other) {
  if (player && other.gameObject().CompareTag(Const::TagFinish)) player->ReachFinish(other.gameObject());
}

void Player::Cut(engine::GameObject& slice) {
  if (Config::Vibration && vibration) vibration->Vibrate(kCutBuzzMs);
  // The new tag keeps a second contact from scoring the same piece again, while Trigger still
  // accepts it for clean-up.
  slice.tag(Const::TagSliced);
  auto* body = slice.GetComponent<engine::Rigidbody>();
  Sliceable* fruit = slice.parent() ? slice.parent()->GetComponent<Sliceable>() : nullptr;
  engine::Random& random = engine().random();
  if (body) {
    // Physics takes over from here: the piece is thrown up at 2 to 5 units per second with a
    // random spin, then falls.
    body->isKinematic = false;
    body->useGravity = true;
    body->velocity = glm::vec3(0, 1, 0) * random.Range(2.0f, 5.0f);
    body->angularVelocity = {random.Range(-50.0f, 50.0f), random.Range(-50.0f, 50.0f),
                             random.Range(-50.0f, 50.0f)};
  }
  const SliceableData* data = fruit ? fruit->Data() : nullptr;
  // The colours are set only when the fruit kind differs from the last one cut; a piece without
  // data keeps the previous colours.
  if (data && (!lastSliceData || lastSliceData != data)) {
    sliceParticles->startColorMode = engine::ParticleSystem::ColorMode::TwoColors;
    sliceParticles->startColorMin = data->colorA;
    sliceParticles->startColorMax = data->colorB;
  }
  if (data) lastSliceData = data;
  sliceParticles->Play();
  scoreManager->EarnScore();
  levelAnim->AddPoints();
  if (runLog) {
    // Lane 0 is the main knife and 1 the second; -1 stands for a piece without fruit data.
    runLog->Add(RunEventType::Cut, isMainPlayer ? 0 : 1, data ? data->Id : -1, scoreManager->Score(),
                scoreManager->Combo());
    if (AttemptSummary* a = runLog->Current()) a->piecesCut = SatAdd(a->piecesCut, 1);
  }
}

void Player::Hit() {
  anim->SetTrigger(Const::AnimStateHit);
  cameraManager->Shake(kShakeOnImpact);
  scoreManager->ResetCombo();
  soundManager->PlayHit();
  if (runLog) {
    runLog->Add(RunEventType::Hit, isMainPlayer ? 0 : 1, scoreManager->Combo());
    if (AttemptSummary* a = runLog->Current()) a->boardsHit = SatAdd(a->boardsHit, 1);
  }
}

void Player::Break() {
  // Must be read before OnGameOver sets the shared speed to 0, or the revive would have no speed
  // to resume with.
  lastSpeed = SpeedHelper::Speed();
  SpeedHelper::OnGameOver();
  // The other knife does not break: losing Alive only sends it from Slice to Idle and blocks new
  // chops.
  otherPlayer->anim->SetBool(Const::AnimBoolAlive, false);
  anim->SetTrigger(Const::AnimStateBreak);
  cameraManager->Shake(kShakeOnImpact);
  anim->SetBool(Const::AnimBoolAlive, false);
  if (isMainPlayer)
    soundManager->PlayLoseRight();
  else
    soundManager->PlayLoseLeft();
  if (runLog) runLog->Add(RunEventType::Break, isMainPlayer ? 0 : 1);
  signalBus->Fire(Signals::GameOver(false));
}

void Player::Finish() {
  AnimOnFinish();
  otherPlayer->AnimOnFinish();
  SpeedHelper::OnGameOver();
  if (runLog) runLog->Add(RunEventType::Finish, isMainPlayer ? 0 : 1);
  StartRoutine(FinishThenGameOver());
}

engine::Routine Player::FinishThenGameOver() {
  co_await engine::Wait(kFinishWait);
  signalBus->Fire(Signals::GameOver(true));
}

void Player::AnimOnFinish() {
  anim->SetTrigger(Const::AnimStateFinish);
}

void Player::FinishShake() {
  if (isMainPlayer) cameraManager->Shake(kShakeOnFinish);
}

// The Idle trigger leads a broken knife through the Revive clip, whose event then calls
// Knife::Revive.
void Player::Revive() {
  anim->enabled(true);
  isSlicing = false;
  anim->SetBool(Const::AnimStateSlice, false);  // it chops again only while held (its button re-presses it)
  anim->SetTrigger(Const::AnimStateIdle);
  SpeedHelper::OnContinue(lastSpeed);
  anim->SetBool(Const::AnimBoolAlive, true);
  // The metal that broke a knife is still under the blades, and the next may be just ahead: metal the
  // resumed run reaches before the player could react breaks nothing (as at the start of a run).
  revivedPastZ = gameObject().position().z + kBladeReach + SpeedHelper::Speed() * kReviveReactionSeconds;
  // A space bar held through the break gives no new key-down, so the hold is picked up here.
  if (tapByKey && !isMainPlayer && engine().input().GetKey(engine::Key::Space)) KnifeDown();
}

// Swaps the whole model for a fresh copy of the template. A copy left from an earlier break is
// destroyed first, so at most one is tracked.
void Knife::Break() {
  whole->SetActive(false);
  if (engine::GameObject* old = temporalBroken.get()) {
    engine().Destroy(*old);
    temporalBroken = {};
  }
  engine::GameObject& copy =
      engine().Instantiate(*broken, broken->position(), broken->rotation(), &gameObject());
  temporalBroken = &copy;
  // The template is inactive, so the copy has to be switched on.
  copy.SetActive(true);
}

// Works without a preceding break too: with no copy to destroy, it just shows the whole model.
void Knife::Revive() {
  if (engine::GameObject* old = temporalBroken.get()) {
    engine().Destroy(*old);
    temporalBroken = {};
  }
  whole->SetActive(true);
}

bool Knife::CallMethod(std::string_view name) {
  if (name == "Break") {
    Break();
    return true;
  }
  if (name == "Revive") {
    Revive();
    return true;
  }
  return false;
}
