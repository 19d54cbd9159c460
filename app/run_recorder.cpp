// Recording the level attempts for the report.
#include "app/run_recorder.h"

#include "app/run_figures.h"
#include "engine/engine.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/core/run_log.h"
#include "game/core/saturating.h"
#include "game/level/aim_holder.h"
#include "game/level/level_aim.h"
#include "game/level/pool_manager.h"
#include "game/scoring/score_manager.h"

#include <algorithm>

namespace app {

// Notes the scene, then begins an attempt unless the limit is reached. With maxAttempts 2, the
// third load finds 2 begun, raises the count to 3 and stops there: no summary is added and
// recording_ stays false, so OnDestroy stores nothing.
void RunRecorder::Awake() {
  log->Add(RunEventType::SceneLoaded, 0, 0, 0, 0, log->Intern(scene().name()));
  if (maxAttempts > 0 && *attemptsBegun >= maxAttempts) {
    ++*attemptsBegun;
    enabled(false);
    return;
  }
  AttemptSummary& a = log->BeginAttempt();
  a.level = GameData::Level();
  ++*attemptsBegun;
  *endedAt = -1;
  recording_ = true;
}

// Stores the figures of the attempt begun in Awake, and does nothing for a load beyond the limit.
void RunRecorder::OnDestroy() {
  if (!recording_ || !figures) return;
  AttemptFigures f;
  f.present = true;
  f.live = CountLive(engine(), &scene());
  f.memory = MeasureMemory();
  // Size counts what is filled, capacity below what is reserved. Both cover only the elements
  // themselves, not memory they may refer to.
  f.runLogBytes = static_cast<int64_t>(log->events().size() * sizeof(RunEvent) +
                                       log->attempts().size() * sizeof(AttemptSummary));
  f.runLogReservedBytes = static_cast<int64_t>(log->events().capacity() * sizeof(RunEvent) +
                                               log->attempts().capacity() * sizeof(AttemptSummary));
  // Makes the list as long as the log, so the last entry belongs to this attempt and shares its
  // index in BuildReport. Awake added an attempt, so back() has an element. Any entry skipped
  // earlier keeps present = false.
  figures->resize(log->attempts().size());
  figures->back() = f;
}

// Each of the three pointers may end up null, and Record skips the figures of any that is.
void RunRecorder::Start() {
  engine::Container& c = scene().container();
  score_ = c.TryResolve<ScoreManager>();
  aim_ = c.TryResolve<LevelAim>();
  generator_ = scene().Find("Level") ? scene().Find("Level")->GetComponent<PoolManager>() : nullptr;
  auto& bus = engine().signals();
  bus.Subscribe<Signals::GameOver>([this](const Signals::GameOver& g) { OnGameOver(g); }, &scene());
  bus.Subscribe<Signals::RewardItem>([this](const Signals::RewardItem& r) { OnReward(r); }, &scene());
}

// Record runs first so that the summary holds the values of this moment and not of the last
// LateUpdate. After a revive, a later game over overwrites both the result and the end time.
void RunRecorder::OnGameOver(const Signals::GameOver& g) {
  Record();
  if (AttemptSummary* a = log->Current())
    a->result = g.win ? AttemptSummary::Result::Win : AttemptSummary::Result::Lose;
  *endedAt = engine().time().time;
}

// Every reward goes into the time line, but only Continue changes the attempt: it adds a revive
// and puts endedAt back below zero.
void RunRecorder::OnReward(const Signals::RewardItem& r) {
  log->Add(RunEventType::Reward, 0, 0, 0, 0, log->Intern(r.id));
  if (r.Equals(Product::Continue)) {
    if (AttemptSummary* a = log->Current()) a->revives = SatAdd(a->revives, 1);
    *endedAt = -1;  // the run goes on
  }
}

// Runs each frame and again at game over. Most values are simply overwritten with the latest, but
// maxCombo keeps the highest seen: combos of 3, 7 and 0 leave 7.
void RunRecorder::Record() {
  AttemptSummary* a = log->Current();
  if (!a) return;
  if (score_) {
    a->score = score_->Score();
    a->maxCombo = std::max(a->maxCombo, score_->Combo());
  }
  if (aim_) {
    a->goal = aim_->Goal();
    a->points = aim_->aimHolder ? aim_->aimHolder->Points() : 0;
  }
  if (generator_) {
    const auto& laid = generator_->LaidCounts();
    a->laidFruit = laid.fruit;
    a->laidDesk = laid.desk;
    a->laidMetal = laid.metal;
    // The position is taken the first time the finish object is found and then kept, so a later
    // move does not change the report.
    if (engine::GameObject* f = generator_->FinishObject().get(); f && !a->hasFinish) {
      glm::vec3 p = f->position();
      a->hasFinish = true;
      a->finish[0] = p.x;
      a->finish[1] = p.y;
      a->finish[2] = p.z;
    }
  }
}

void SceneMarker::Awake() {
  log->Add(RunEventType::SceneLoaded, 0, 0, 0, 0, log->Intern(scene().name()));
}

}  // namespace app
