// The autoplayer (--bot): holds each knife down while its lane is clear and lifts it before boards and
// metal, like a careful player. It reads only what a player sees (the positions of the objects ahead of
// each knife) and plays through the same input a finger would: a press and a release on that knife's
// half of the screen. On the screens it taps what a player would: start on the menu, one revive per lost
// attempt when a video is offered (else the retry), the next level after a win, "later" on the rate popup,
// GREAT! on an unlock's card.
// It leaves the menu alone while a shop or the settings is open over it (a script opened it and closes it).
// At random (PlayAtRandom, the "monkey"): it waits a random time on the menu, then presses and releases
// each knife at random moments and taps the end screens' controls at random, to find states of a run
// that never end. Its own random generator leaves the game's draws to the game.
#pragma once

#include "engine/input/input.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec2.hpp>

#include <random>

namespace engine {
class Selectable;
}

class Autoplayer : public engine::ComponentOf<Autoplayer> {
 public:
  static constexpr int64_t kBotDevice = 77;  // a touch device of its own, fingers 1 (right) and 2 (left)
  bool active = true;
  int maxRevivesPerAttempt = 1;

  void Update() override;
  bool Holding(int lane) const { return held_[lane]; }
  void PlayAtRandom(uint64_t seed);

 private:
  // Lifted when an obstacle is this close ahead; the margin grows with the run speed (reaction time).
  static constexpr float kLiftMargin = 0.9f;
  static constexpr float kReactionSeconds = 0.12f;
  static constexpr float kPassedBehind = 0.7f;  // an obstacle this far behind the blade is gone
  static constexpr float kThumbHeight = 0.85f;  // where the thumbs rest: 85% down the screen

  static constexpr double kTapPause = 0.6;     // seconds a player takes to react to a screen
  static constexpr double kRewardWait = 15.0;  // seconds to wait for a revive video before giving up

  bool ObstacleAhead(engine::Scene& scene, float laneX, float knifeZ, float speed) const;
  void Set(int lane, bool hold);
  void Screens(engine::Scene& scene);
  bool TryTap(class ControlRegistry& controls, const char* name);
  // Whether a finger at the control's centre would land on something drawn over it.
  bool Covered(engine::Selectable& control);

  void MonkeyKnives(bool menuShown);
  void MonkeyScreens(class ControlRegistry& controls);
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }

  bool monkey_ = false;
  std::mt19937_64 random_;
  double nextToggle_[2] = {0, 0};

  bool held_[2] = {false, false};
  const engine::Scene* scene_ = nullptr;  // the attempt the counts below belong to
  engine::ObjectRef sceneMark_;           // its first object: gone once that scene is (a new one may reuse
                                          // the old one's address)
  int revives_ = 0;
  double nextTap_ = 0;
  double reviveAsked_ = -1;
};
