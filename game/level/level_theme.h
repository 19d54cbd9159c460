// The level's colour theme, drawn at every load of the game scene: one gradient of the list colours
// the theme line, and its start colour becomes the scene's fog colour (engine::RenderSettings).
#pragma once

#include "engine/render/gradient.h"
#include "engine/scene/component.h"
#include "engine/scene/object_ref.h"

#include <vector>

namespace engine {
class LineRenderer;
}

class LevelTheme : public engine::ComponentOf<LevelTheme> {
 public:
  // Set by the scene builder.
  engine::Ref<engine::LineRenderer> lineRenderer;
  std::vector<engine::Gradient> gradients;  // at least one

  void Start() override;

  int Chosen() const { return chosen; }  // index into gradients, -1 before the first frame

 private:
  int chosen = -1;
};
