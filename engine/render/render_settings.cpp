// Finding a scene's render settings.
#include "engine/render/render_settings.h"

#include "engine/scene/scene.h"

namespace engine {

RenderSettings* RenderSettings::FindIn(const Scene& scene) {
  for (const auto& o : scene.objects())
    if (!o->destroyPending())
      if (auto* s = o->GetComponent<RenderSettings>()) return s;
  return nullptr;
}

}  // namespace engine
