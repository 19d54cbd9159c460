// The first metal block's warning.
#include "game/screens/metal_warning.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/level/pool.h"
#include "game/level/speed_helper.h"

#include <cmath>

// Searches both lanes for a metal block within warnDistance, then follows that one block and
// pulses its lane's tag until it is done with. block_ tells the two states apart: null while
// searching, set while following. Finishing clears wanted_, stores the marker and hides the tag,
// and from then on Update returns on its first line.
void MetalWarning::Start() {
  wanted_ = !engine().prefs().HasKey(kDoneKey);
  Hide();
}

void MetalWarning::Hide() {
  for (engine::GameObject* t : tags)
    if (t && t->activeSelf()) t->SetActive(false);
  lane_ = -1;
  block_ = nullptr;
}

void MetalWarning::Update() {
  if (!wanted_ || !runner) return;
  const float at = runner->position().z;
  if (!block_) {
    if (SpeedHelper::Speed() <= 0 || !menu || menu->activeInHierarchy()) return;
    // The `!block_` test ends the lane loop once the inner loop has found a block. Lane 0 is
    // searched first and wins when both lanes have one in range; within a lane the first match in
    // pool order is taken, not the nearest.
    for (int lane = 0; lane < 2 && !block_; ++lane) {
      const Pool* pool = pools[static_cast<size_t>(lane)];
      if (!pool) continue;
      const auto& copies = pool->ObstacleCopies();
      const auto& metal = pool->ObstacleKinds();
      // The two lists run in parallel, a non-zero kind marking the copy at the same index as
      // metal; the loop stops at the shorter one.
      for (size_t i = 0; i < copies.size() && i < metal.size(); ++i) {
        const engine::GameObject* o = copies[i];
        if (metal[i] == 0 || !o->activeInHierarchy()) continue;
        const float ahead = o->position().z - at;
        if (ahead > 0 && ahead < warnDistance) {
          block_ = o;
          lane_ = lane;
          break;
        }
      }
    }
    if (!block_) return;
    if (engine::GameObject* t = tags[static_cast<size_t>(lane_)]) t->SetActive(true);
  }
  // Passed, given back to its pool, or the run stopped on it: warned once, for good.
  if (!block_->activeInHierarchy() || block_->position().z < at || SpeedHelper::Speed() <= 0) {
    wanted_ = false;
    engine().prefs().SetInt(kDoneKey, 1);  // saved with the rest, at exit or in the background
    Hide();
    return;
  }
  const float beat = 0.5f + 0.5f * static_cast<float>(std::sin(6.283185307179586 * pulseHz * time().time));
  if (engine::GameObject* t = tags[static_cast<size_t>(lane_)]) t->localScale(glm::vec3(1.0f + 0.15f * beat));
}
