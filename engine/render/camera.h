// A camera the renderer draws the scene from: its object's world placement, looking along the object's +z.
#pragma once

#include "engine/scene/component.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;      // scene units
  float farClip = 80.0f;      // scene units
  bool isMain = true;         // the camera the game view uses
};

}  // namespace engine
