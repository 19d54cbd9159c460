// Frame-time overlay.
#include "game/screens/fps_display.h"

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <cstdio>

// Smooths the frame time in Update, then lays out and rewrites the label from it in LateUpdate.
// The average starts at 0 and closes a tenth of the gap each frame, so the first readings are too
// short. Placement follows the input's current size, so a resized screen is picked up on the next
// frame.
std::string FPSDisplay::FormatText(float deltaTime) {
  // Midpoints round away from zero, as the game's number formats do.
  const double ms = std::round(static_cast<double>(deltaTime) * 10000.0) / 10.0;
  // A time of 0 gives infinity here, which the check below catches; 0.0166 s reads "16.6 ms (60
  // fps)".
  const double fps = std::round(1.0 / static_cast<double>(deltaTime));
  char buf[96];
  if (std::isfinite(fps))
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, fps);
  else  // no frame measured yet
    std::snprintf(buf, sizeof buf, "%.1f ms (\u221e fps)", ms);
  return buf;
}

void FPSDisplay::Update() {
  deltaTime += (time().unscaledDeltaTime - deltaTime) * kSmoothing;
}

void FPSDisplay::LateUpdate() {
  if (!label) return;
  const engine::Input& in = engine().input();
  const int size = FontSizeFor(in.height());
  if (auto* rt = label->gameObject().GetComponent<engine::RectTransform>()) {
    rt->anchorMin({0, 1});
    rt->anchorMax({0, 1});
    rt->pivot({0, 1});
    rt->anchoredPosition({0, 0});
    rt->sizeDelta({static_cast<float>(in.width()), static_cast<float>(size)});
  }
  label->alignment(engine::TextAnchor::UpperLeft);
  label->fontSize(size);
  label->color({0.0f, 0.0f, 0.5f, 1.0f});
  label->text(FormatText(deltaTime));
}
