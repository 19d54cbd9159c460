// Track segments leapfrogging ahead of the runner.
#include "game/level/platform_manager.h"

#include "engine/core/assert.h"
#include "engine/scene/game_object.h"
#include "game/level/speed_helper.h"

// Measures the segment lengths and starting positions once, then moves the A and B pairs ahead in
// turn as the runner passes them. The flag _isPlatform1 names the pair due next and flips at a
// leap.
void PlatformManager::Start() {
  ENGINE_ASSERT(gamePlayer && _platform11 && _platform12 && _platform21 && _platform22,
                "PlatformManager: the runner and all four segments must be set by the scene");
  _isPlatform1 = true;
  _pLength1 = _platform12->position().z - _platform11->position().z;
  _pLength2 = _platform22->position().z - _platform21->position().z;
  p11 = _platform11->position();
  p12 = _platform12->position();
  p21 = _platform21->position();
  p22 = _platform22->position();
  // Row 1's length serves both rows.
  lengCompare = _pLength1 * 0.5f + 10.0f;
}

void PlatformManager::Update() {
  if (SpeedHelper::Speed() > 0) GeneratePlatforms();
}

// With A at 0, B at 100 and so a threshold of 60, A leaps to 200 once the runner passes 60, then B
// to 300 once it passes 160.
void PlatformManager::GeneratePlatforms() {
  const float runner = gamePlayer->position().z;
  if (_isPlatform1) {
    if (runner > _platform11->position().z + lengCompare) {
      // Leaps build on the positions stored at Start, so a segment moved by other code returns to
      // its own track here.
      p11.z += 2.0f * _pLength1;
      p21.z += 2.0f * _pLength2;
      _platform11->position(p11);
      _platform21->position(p21);
      _isPlatform1 = false;
    }
    return;
  }
  if (runner > _platform12->position().z + lengCompare) {
    p12.z += 2.0f * _pLength1;
    p22.z += 2.0f * _pLength2;
    _platform12->position(p12);
    _platform22->position(p22);
    _isPlatform1 = true;
  }
}
