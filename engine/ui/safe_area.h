// Fits a panel to the screen's safe area (UiContext::safeAreaInsets), so controls stay clear of notches and
// rounded corners. Put it on a panel directly under the canvas; it owns the panel's anchors and offsets and
// follows changes of the insets or the screen size.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/ui_context.h"

#include <glm/vec2.hpp>

namespace engine {

class SafeArea : public ComponentOf<SafeArea> {
 public:
  SafeArea() = default;
  SafeArea(const SafeArea& other) : ComponentOf<SafeArea>(other) {}

  // Applies the current insets when they or the screen changed since the last time.
  void Apply();

  void OnEnable() override;
  void Update() override { Apply(); }

 private:
  bool applied_ = false;
  SafeAreaInsets insets_;
  glm::vec2 screen_{0.0f};
};

}  // namespace engine
