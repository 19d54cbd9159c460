// The rage glow.
#include "game/screens/rage_glow.h"

#include "engine/engine.h"
#include "game/core/config.h"
#include "game/scoring/score_manager.h"

#include <algorithm>
#include <cmath>

// Drives the alpha of the two edge strips from rage mode. Inject supplies the score manager;
// Update then moves one shared fade level towards on or off and derives the alpha from level,
// combo and throb.
void RageGlow::Inject(engine::Container& c) {
  scoreManager = c.Resolve<ScoreManager>();
}

void RageGlow::Update() {
  const bool on = scoreManager && scoreManager->Rage();
  // Unscaled time keeps the fade independent of the time scale. With 0.35 s, a 0.035 s frame moves
  // the level by 0.1; a zero or negative duration switches at once.
  const float step = fadeSeconds > 0 ? time().unscaledDeltaTime / fadeSeconds : 1.0f;
  level_ = on ? std::min(1.0f, level_ + step) : std::max(0.0f, level_ - step);
  const bool shown = level_ > 0.0f;
  for (engine::Image* g : glows)
    if (g && g->enabled() != shown) g->enabled(shown);
  if (!shown) return;
  const int above =
      scoreManager ? std::max(0, scoreManager->Combo() - BrenvoLibs::Config::MinComboStartSpeedParticle) : 0;
  // Runs from 1 down to 1 - breathDepth: with 0.2, between 1.0 and 0.8.
  const float breath =
      1.0f -
      breathDepth * 0.5f * (1.0f + static_cast<float>(std::sin(6.283185307179586 * breathHz * time().time)));
  // Clamped last: three combos above the minimum give 0.65 + 0.45 = 1.1, which is 0.88 at the
  // throb's low and 1 at its high.
  const float alpha =
      std::clamp((baseAlpha + alphaPerCombo * static_cast<float>(above)) * breath * level_, 0.0f, 1.0f);
  for (engine::Image* g : glows) {
    if (!g) continue;
    glm::vec4 c = g->color();
    c.w = alpha;
    g->color(c);
  }
}
