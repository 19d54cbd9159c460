// Rage mode on the screen's edges: a warm glow up both sides of the view that breathes while rage mode is
// on and grows with the combo above it, fading in and out with rage mode.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/image.h"

#include <array>

class ScoreManager;

class RageGlow : public engine::ComponentOf<RageGlow> {
 public:
  std::array<engine::Image*, 2> glows{};  // the left and right strips
  float fadeSeconds = 0.35f;              // from off to full and back
  float baseAlpha = 0.65f;                // at the first rage combo
  float alphaPerCombo = 0.15f;            // added per combo level above it
  float breathHz = 1.6f;                  // the glow's slow throb
  float breathDepth = 0.2f;               // share of the alpha the throb takes away at its low

  float Level() const { return level_; }

  void Inject(engine::Container& c) override;
  void Update() override;

 private:
  ScoreManager* scoreManager = nullptr;
  float level_ = 0.0f;  // 0 off .. 1 on
};
