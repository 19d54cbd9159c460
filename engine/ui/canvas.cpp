// Canvas size and scale, screen <-> canvas conversion.
#include "engine/ui/canvas.h"

#include "engine/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_context.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
bool Positive(float v) {
  return std::isfinite(v) && v > 0;
}
}  // namespace

float Canvas::scaleFactor() const {
  if (auto* scaler = gameObject().GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->ScaleFor(screenSize());
  return scaleFactor_;
}

void Canvas::scaleFactor(float pixelsPerUnit) {
  if (Positive(pixelsPerUnit)) scaleFactor_ = pixelsPerUnit;
}

glm::vec2 Canvas::screenSize() const {
  Input& in = engine().input();
  // A minimised window can report 0 x 0; a canvas of at least one pixel keeps the arithmetic finite.
  return {static_cast<float>(std::max(1, in.width())), static_cast<float>(std::max(1, in.height()))};
}

glm::vec2 Canvas::size() const {
  return screenSize() / scaleFactor();
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 p) const {
  float s = scaleFactor();
  return {p.x / s, (screenSize().y - p.y) / s};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 p) const {
  float s = scaleFactor();
  return {p.x * s, screenSize().y - p.y * s};
}

void Canvas::Awake() {
  RectTransform::Ensure(gameObject());
}

void Canvas::OnEnable() {
  UiContext::Of(engine()).Register(this);
}

void Canvas::OnDisable() {
  if (UiContext* ui = UiContext::Find(engine())) ui->Unregister(this);
}

void CanvasScaler::referenceResolution(glm::vec2 r) {
  if (Positive(r.x) && Positive(r.y)) reference_ = r;
}

void CanvasScaler::matchWidthOrHeight(float m) {
  if (std::isfinite(m)) matchWidthOrHeight_ = std::clamp(m, 0.0f, 1.0f);
}

void CanvasScaler::constantScaleFactor(float f) {
  if (Positive(f)) constant_ = f;
}

float CanvasScaler::ScaleFor(glm::vec2 screen) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
  const float sx = screen.x / reference_.x;
  const float sy = screen.y / reference_.y;
  float scale = 1.0f;
  switch (match_) {
    case ScreenMatchMode::MatchWidthOrHeight:
      // Blend in log space, so a screen twice as wide and half as high comes out at 1 at match 0.5.
      scale = std::exp2(std::lerp(std::log2(sx), std::log2(sy), matchWidthOrHeight_));
      break;
    case ScreenMatchMode::Expand:
      scale = std::min(sx, sy);
      break;
    case ScreenMatchMode::Shrink:
      scale = std::max(sx, sy);
      break;
  }
  return Positive(scale) ? scale : 1.0f;
}

}  // namespace engine
