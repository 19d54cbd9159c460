// Knife clips and states.
#include "game/run/knife_animation.h"

#include "game/core/const.h"
#include "game/core/game_layout.h"

namespace KnifeAnimation {

namespace {
using engine::AnimationClip;
using engine::Vec3Key;

// The model rests raised above the lane; the chop brings its edge down onto the fruit.
constexpr glm::vec3 kRaised{0.0f, 0.95f, 0.0f};
constexpr glm::vec3 kLowest{0.0f, 0.30f, 0.15f};
constexpr glm::vec3 kRaisedTilt{-35.0f, 0.0f, 0.0f};
constexpr glm::vec3 kLowestTilt{12.0f, 0.0f, 0.0f};

// The first and last keys are equal, so the loop repeats without a jump; in between the model
// floats from 0.95 up to 1.00.
std::shared_ptr<AnimationClip> Idle() {
  auto c = std::make_shared<AnimationClip>("KnifeIdle", 1.2f, true);
  c->LocalPosition(kModelPath, {{0, kRaised}, {0.6f, kRaised + glm::vec3(0, 0.05f, 0)}, {1.2f, kRaised}});
  c->LocalEuler(kModelPath, {{0, kRaisedTilt}, {1.2f, kRaisedTilt}});
  return c;
}

// One full stroke, down and back to the raised pose, so a held knife can repeat it seamlessly. The
// lowest point and the event are fractions of the clip length, so they keep their order when the
// length or stroke point changes.
std::shared_ptr<AnimationClip> Chop() {
  const float len = GameLayout::kChopClipSeconds;
  const float low = len * GameLayout::kChopStrokeAt;
  auto c = std::make_shared<AnimationClip>("KnifeChop", len, true);
  c->LocalPosition(kModelPath, {{0, kRaised}, {low, kLowest}, {len, kRaised}});
  c->LocalEuler(kModelPath, {{0, kRaisedTilt}, {low, kLowestTilt}, {len, kRaisedTilt}});
  c->Event(low * 0.85f, "ActivateKnife");  // just before the edge meets the fruit
  return c;
}

// Starts at the lowest pose, where the blade meets wood, springs up to y 1.30 at 0.12 s and
// settles at the raised 0.95.
std::shared_ptr<AnimationClip> Hit() {
  auto c = std::make_shared<AnimationClip>("KnifeHit", 0.35f, false);
  c->LocalPosition(kModelPath,
                   {{0, kLowest}, {0.12f, kRaised + glm::vec3(0, 0.35f, -0.1f)}, {0.35f, kRaised}});
  c->LocalEuler(kModelPath, {{0, kLowestTilt}, {0.12f, {-70, 0, 8}}, {0.35f, kRaisedTilt}});
  return c;
}

// Sinks from y 0.30 to 0.20 while tipping over. It does not loop, and the event at time 0 swaps
// the model before the motion shows.
std::shared_ptr<AnimationClip> Broken() {
  auto c = std::make_shared<AnimationClip>("KnifeBreak", 0.6f, false);
  c->Event(0.0f, "Break");  // the whole knife gives way to its broken copy
  c->LocalPosition(kModelPath, {{0, kLowest}, {0.6f, kLowest + glm::vec3(0, -0.1f, 0)}});
  c->LocalEuler(kModelPath, {{0, kLowestTilt}, {0.6f, {25, 0, 15}}});
  return c;
}

// The event at time 0 brings the whole model back, which then drops from y 1.55 to 0.95.
std::shared_ptr<AnimationClip> Revive() {
  auto c = std::make_shared<AnimationClip>("KnifeRevive", 0.3f, false);
  c->Event(0.0f, "Revive");
  c->LocalPosition(kModelPath, {{0, kRaised + glm::vec3(0, 0.6f, 0)}, {0.3f, kRaised}});
  c->LocalEuler(kModelPath, {{0, kRaisedTilt}, {0.3f, kRaisedTilt}});
  return c;
}

// Both knives play this clip, so both send FinishShake; Player::FinishShake lets only the main one
// shake the camera.
std::shared_ptr<AnimationClip> Finish() {
  auto c = std::make_shared<AnimationClip>("KnifeFinish", 0.6f, false);
  c->LocalPosition(
      kModelPath,
      {{0, kRaised}, {0.25f, kRaised + glm::vec3(0, 0.6f, 0)}, {0.6f, kRaised + glm::vec3(0, 0.5f, 0)}});
  c->LocalEuler(kModelPath, {{0, kRaisedTilt}, {0.25f, {-85, 0, 0}}, {0.6f, {-80, 0, 0}}});
  c->Event(0.2f, "FinishShake");
  return c;
}
}  // namespace

std::shared_ptr<const engine::AnimatorController> Controller() {
  auto ctrl = std::make_shared<engine::AnimatorController>("Knife");
  // Alive has to start true: Idle goes to Slice only when it is set, and otherwise a new knife
  // could not chop before a revive.
  ctrl->AddBool(std::string(Const::AnimStateSlice), false)
      .AddBool(std::string(Const::AnimBoolAlive), true)
      .AddFloat(std::string(Const::AnimSlicingSpeed), 1.0f)
      .AddTrigger(std::string(Const::AnimStateIdle))
      .AddTrigger(std::string(Const::AnimStateHit))
      .AddTrigger(std::string(Const::AnimStateBreak))
      .AddTrigger(std::string(Const::AnimStateFinish));
  ctrl->AddState("Idle", Idle()).Default();
  // The parameter scales the whole stroke: at 0.8 it lasts 1 / 0.8 = 1.25 times the clip length.
  // The blade's open time is a fixed delay in Player and does not scale with it.
  ctrl->AddState("Slice", Chop()).Speed(Const::AnimSlicingSpeed);
  ctrl->AddState("Hit", Hit());
  ctrl->AddState("Broken", Broken());
  ctrl->AddState("Revive", Revive());
  ctrl->AddState("Finish", Finish());

  // A repeated trigger must not restart the state, or the Break event would make another broken
  // copy.
  ctrl->AddAnyTransition("Broken").OnTrigger(Const::AnimStateBreak).CanTransitionToSelf(false);
  ctrl->AddAnyTransition("Finish").OnTrigger(Const::AnimStateFinish).CanTransitionToSelf(false);
  // The same trigger that sends other states straight to Idle takes a broken knife through Revive,
  // whose event restores the whole model. That is why Broken is absent from the list below.
  ctrl->AddTransition("Broken", "Revive").OnTrigger(Const::AnimStateIdle);
  ctrl->AddTransition("Revive", "Idle").ExitTime(1.0f);
  for (const char* from : {"Idle", "Slice", "Hit", "Finish"})
    ctrl->AddTransition(from, "Idle").OnTrigger(Const::AnimStateIdle);
  ctrl->AddTransition("Idle", "Hit").OnTrigger(Const::AnimStateHit);
  ctrl->AddTransition("Slice", "Hit").OnTrigger(Const::AnimStateHit);
  ctrl->AddTransition("Idle", "Slice").IfTrue(Const::AnimStateSlice).IfTrue(Const::AnimBoolAlive);
  // Conditions on one transition must all hold, so leaving on either release or death takes two
  // transitions.
  ctrl->AddTransition("Slice", "Idle").IfFalse(Const::AnimStateSlice);
  ctrl->AddTransition("Slice", "Idle").IfFalse(Const::AnimBoolAlive);
  // After the recoil, a knife that is still held and alive resumes chopping; the exit below covers
  // the rest.
  ctrl->AddTransition("Hit", "Slice")
      .ExitTime(1.0f)
      .IfTrue(Const::AnimStateSlice)
      .IfTrue(Const::AnimBoolAlive);
  ctrl->AddTransition("Hit", "Idle").ExitTime(1.0f);
  return ctrl;
}

}  // namespace KnifeAnimation
