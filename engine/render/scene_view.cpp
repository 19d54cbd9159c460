// The 3D view's frame lists, reserved once.
#include "engine/render/scene_view.h"

namespace engine {

namespace {
// A run at combo 5 places about 600 models, 250 shadows and a dozen particle systems: room for more.
constexpr size_t kItemsReserved = 2048;
constexpr size_t kShadowsReserved = 1024;
constexpr size_t kParticleSystemsReserved = 64;
}  // namespace

SceneDraw::SceneDraw() {
  items.reserve(kItemsReserved);
  shadows.reserve(kShadowsReserved);
  particles.reserve(kParticleSystemsReserved);
}

void SceneDraw::Clear() {
  hasCamera = false;
  cameraWorld = glm::mat4(1.0f);
  fieldOfView = 60.0f;
  nearClip = 0.1f;
  farClip = 80.0f;
  fog = nullptr;
  backdrop = nullptr;
  groundY = 0.0f;
  items.clear();
  shadows.clear();
  particles.clear();
}

}  // namespace engine
