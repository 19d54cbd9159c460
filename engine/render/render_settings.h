// The scene's render settings (fog). One per scene, on any object; the renderer and the game find the
// first one with RenderSettings::FindIn. Fog is linear in distance from the camera.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec4.hpp>

namespace engine {

class Scene;

class RenderSettings : public ComponentOf<RenderSettings> {
 public:
  bool fog = true;
  glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};  // RGBA 0..1; also what the renderer clears to
  float fogStartDistance = 15.0f;              // scene units from the camera: no fog nearer
  float fogEndDistance = 45.0f;                // scene units: full fog from here on

  // The first RenderSettings on an object of `scene` (active or not), or null.
  static RenderSettings* FindIn(const Scene& scene);
};

}  // namespace engine
