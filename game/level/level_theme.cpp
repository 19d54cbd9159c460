// Choosing the level's theme.
#include "game/level/level_theme.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"

// Draws a gradient index on the first frame, colours the theme line with that gradient and sets
// the fog to its colour at 0; without RenderSettings an error is logged and the line keeps its
// theme.
void LevelTheme::Start() {
  ENGINE_ASSERT(!gradients.empty(),
                "LevelTheme: gradients is empty; the scene must give it at least one theme");
  ENGINE_ASSERT(lineRenderer, "LevelTheme: lineRenderer is not set");
  // The upper bound is exclusive: 3 gradients give 0, 1 or 2.
  chosen = engine().random().Range(0, static_cast<int>(gradients.size()));
  const engine::Gradient& g = gradients[static_cast<size_t>(chosen)];
  lineRenderer->colorGradient = g;
  if (engine::RenderSettings* settings = engine::RenderSettings::FindIn(scene()))
    settings->fogColor = g.Evaluate(0.0f);
  else
    engine::Log::Get().Error("LevelTheme: the scene has no RenderSettings; the fog keeps its colour");
}
