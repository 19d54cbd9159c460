// What the report learns of each level attempt, recorded as the scenes play: the attempts begun, each
// one's result, revives and figures, and the scenes loaded in the time line. It plays nothing itself.
#pragma once

#include "app/report.h"
#include "engine/scene/component.h"
#include "game/core/signals.h"

#include <vector>

class LevelAim;
class PoolManager;
class RunLog;
class ScoreManager;

namespace app {

// On the play scene: a new attempt at its load, its result at each game over, its revives, and its
// figures every frame. The session points it at what it fills.
class RunRecorder : public engine::ComponentOf<RunRecorder> {
 public:
  RunLog* log = nullptr;
  double* endedAt = nullptr;  // scene time of the game over, < 0 while the attempt plays
  int* attemptsBegun = nullptr;
  int maxAttempts = 0;  // 0: no limit; an attempt beyond it is not played, so not recorded
  std::vector<AttemptFigures>* figures = nullptr;  // one entry per recorded attempt, filled at its end

  void Awake() override;
  // The scene goes (the next attempt, or the orderly exit). The recorder is its last root object, so it
  // goes first and sees the attempt whole.
  void OnDestroy() override;
  void Start() override;
  void LateUpdate() override { Record(); }

 private:
  void OnGameOver(const Signals::GameOver& g);
  void OnReward(const Signals::RewardItem& r);
  void Record();

  ScoreManager* score_ = nullptr;
  LevelAim* aim_ = nullptr;
  PoolManager* generator_ = nullptr;
  bool recording_ = false;
};

// On the boot scene: notes it in the time line.
class SceneMarker : public engine::ComponentOf<SceneMarker> {
 public:
  RunLog* log = nullptr;
  void Awake() override;
};

}  // namespace app
