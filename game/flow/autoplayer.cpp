// Autoplayer.
#include "game/flow/autoplayer.h"

#include <cmath>

#include "engine/engine.h"
#include "game/flow/const.h"
#include "game/scenes/game_layout.h"
#include "game/scoring/speed_helper.h"

bool Autoplayer::ObstacleAhead(engine::Scene& scene, float laneX, float knifeZ, float speed) const {
  const float reach = kLiftMargin + speed * kReactionSeconds;
  for (const auto& o : scene.objects()) {
    if (!o->activeInHierarchy() || o->parent() == nullptr) continue;  // pooled copies live under a pool
    if (!o->CompareTag(Const::TagDesk) && !o->CompareTag(Const::TagMetal)) continue;
    glm::vec3 p = o->position();
    if (std::fabs(p.x - laneX) > GameLayout::kLaneHalfWidth) continue;
    float ahead = p.z - knifeZ;
    if (ahead > -kPassedBehind && ahead < reach) return true;
  }
  return false;
}

void Autoplayer::Set(int lane, bool hold) {
  if (held_[lane] == hold) return;
  held_[lane] = hold;
  engine::Input& in = engine().input();
  // Lane 0 is the main knife on the right half, lane 1 the second knife on the left half.
  const float x = lane == 0 ? 0.75f : 0.25f;
  glm::vec2 at(x * static_cast<float>(in.width()), 0.6f * static_cast<float>(in.height()));
  engine::PointerId id{kBotDevice, lane + 1};
  if (hold)
    in.PointerDown(id, engine::PointerButton::Left, at);
  else
    in.PointerUp(id, at);
}

void Autoplayer::Update() {
  engine::Scene* scene = engine().activeScene();
  if (!active || !scene) return;
  engine::GameObject* knives[2] = {scene->Find(GameLayout::kMainKnifeName), scene->Find(GameLayout::kSecondKnifeName)};
  for (int lane = 0; lane < 2; ++lane) {
    if (!knives[lane] || SpeedHelper::Speed() <= 0) {
      Set(lane, false);
      continue;
    }
    glm::vec3 k = knives[lane]->position();
    Set(lane, !ObstacleAhead(*scene, k.x, k.z, SpeedHelper::Speed()));
  }
}
