// SafeArea: anchors from the screen's safe-area insets.
#include "engine/ui/safe_area.h"

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"

#include <glm/common.hpp>

#include <algorithm>

namespace engine {

void SafeArea::OnEnable() {
  applied_ = false;
  Apply();
}

void SafeArea::Apply() {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const Input& in = engine().input();
  const glm::vec2 screen{static_cast<float>(std::max(1, in.width())),
                         static_cast<float>(std::max(1, in.height()))};
  const SafeAreaInsets& insets = UiContext::Of(engine()).safeAreaInsets();
  if (applied_ && insets == insets_ && screen == screen_) return;
  applied_ = true;
  insets_ = insets;
  screen_ = screen;
  // Insets larger than the screen leave an empty area at the edge they meet, never an inverted one.
  glm::vec2 lo{insets.left / screen.x, insets.bottom / screen.y};
  glm::vec2 hi{1.0f - insets.right / screen.x, 1.0f - insets.top / screen.y};
  lo = glm::clamp(lo, 0.0f, 1.0f);
  hi = glm::clamp(hi, lo, glm::vec2(1.0f));
  rt->anchorMin(lo);
  rt->anchorMax(hi);
  rt->offsetMin(glm::vec2(0.0f));
  rt->offsetMax(glm::vec2(0.0f));
}

}  // namespace engine
