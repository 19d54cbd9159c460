// The autoplayer (--bot): holds each knife down while its lane is clear and lifts it before boards and
// metal, like a careful player. It reads only what a player sees (the positions of the objects ahead of
// each knife) and plays through the same input a finger would: a press and a release on that knife's
// half of the screen.
#pragma once

#include <glm/vec2.hpp>

#include "engine/input/input.h"
#include "engine/scene/component.h"

class Autoplayer : public engine::ComponentOf<Autoplayer> {
 public:
  static constexpr int64_t kBotDevice = 77;  // a touch device of its own, fingers 1 (right) and 2 (left)
  bool active = true;

  void Update() override;
  bool Holding(int lane) const { return held_[lane]; }

 private:
  // Lifted when an obstacle is this close ahead; the margin grows with the run speed (reaction time).
  static constexpr float kLiftMargin = 0.9f;
  static constexpr float kReactionSeconds = 0.12f;
  static constexpr float kPassedBehind = 0.7f;  // an obstacle this far behind the blade is gone

  bool ObstacleAhead(engine::Scene& scene, float laneX, float knifeZ, float speed) const;
  void Set(int lane, bool hold);

  bool held_[2] = {false, false};
};
