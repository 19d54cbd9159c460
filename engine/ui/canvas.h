// The root of a UI tree drawn over the screen, and the scaler that sizes it. A canvas is the whole screen in
// canvas units: screen pixels divided by its scale factor (from its CanvasScaler when it has one). Canvases
// draw in sort order (equal orders: the one enabled first below); raycasts go top first.
// Its object's RectTransform (added on Awake when missing) spans the whole canvas.
#pragma once

#include "engine/scene/component.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class CanvasScaler;

class Canvas : public ComponentOf<Canvas> {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void sortingOrder(int order) { sortingOrder_ = order; }
  // Pixels per canvas unit: the scaler's when the object has an enabled CanvasScaler, else scaleFactor(v).
  float scaleFactor() const;
  void scaleFactor(float pixelsPerUnit);
  glm::vec2 screenSize() const;  // pixels, from the engine's input (at least 1 x 1)
  glm::vec2 size() const;        // canvas units

  // Screen pixels (origin top left, y down) <-> canvas units (origin bottom left, y up).
  glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;
  glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  int sortingOrder_ = 0;
  float scaleFactor_ = 1.0f;
};

class CanvasScaler : public ComponentOf<CanvasScaler> {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode() const { return mode_; }
  void uiScaleMode(ScaleMode m) { mode_ = m; }
  glm::vec2 referenceResolution() const { return reference_; }  // default 1080 x 1920
  void referenceResolution(glm::vec2 r);
  ScreenMatchMode screenMatchMode() const { return match_; }
  void screenMatchMode(ScreenMatchMode m) { match_ = m; }
  // 0: scale with the width, 1: with the height, between: a geometric blend of the two.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void matchWidthOrHeight(float m);
  float constantScaleFactor() const { return constant_; }  // for ConstantPixelSize
  void constantScaleFactor(float f);

  // Pixels per canvas unit on a screen of this size.
  float ScaleFor(glm::vec2 screenPixels) const;

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  glm::vec2 reference_{1080.0f, 1920.0f};
  ScreenMatchMode match_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0.0f;
  float constant_ = 1.0f;
};

}  // namespace engine
