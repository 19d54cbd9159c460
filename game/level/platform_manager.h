// The endless track: four floor segments in two rows; once the runner is far enough past a pair, the
// pair leaps two segment lengths ahead. The A and B pairs take turns, one leap per frame at most, and
// only while the run is moving.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <glm/vec3.hpp>

class PlatformManager : public engine::ComponentOf<PlatformManager> {
 public:
  // Set by the scene builder. B is one segment length ahead of A in each row.
  engine::ObjectRef gamePlayer;   // the object that runs forward
  engine::ObjectRef _platform11;  // row 1, A
  engine::ObjectRef _platform12;  // row 1, B
  engine::ObjectRef _platform21;  // row 2, A
  engine::ObjectRef _platform22;  // row 2, B

  void Start() override;   // measures the segments
  void Update() override;  // leaps while SpeedHelper::Speed() > 0

  bool IsPlatform1() const { return _isPlatform1; }
  float LengCompare() const { return lengCompare; }

 private:
  void GeneratePlatforms();

  bool _isPlatform1 = true;  // true: the A pair moves next
  float _pLength1 = 0.0f;
  float _pLength2 = 0.0f;
  float lengCompare = 0.0f;  // how far past a segment's position the runner must be before it moves
  glm::vec3 p11{0.0f}, p12{0.0f}, p21{0.0f}, p22{0.0f};
};
