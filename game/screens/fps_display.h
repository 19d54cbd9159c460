// The frame-time overlay: a smoothed frame time and the frame rate it makes, in dark blue at the top left
// of the screen, two hundredths of the screen's height tall. Drawn as a label of an overlay canvas that
// has no scaler, so its units are screen pixels.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/text.h"

#include <string>

class FPSDisplay : public engine::ComponentOf<FPSDisplay> {
 public:
  static constexpr float kSmoothing = 0.1f;  // weight of the newest frame in the moving average

  // Scene setting: the overlay's label (its object has a RectTransform under a pixel canvas).
  engine::Text* label = nullptr;

  float DeltaTime() const { return deltaTime; }  // seconds, smoothed; 0 before the first frame

  // "{0:0.0} ms ({1:0.} fps)": milliseconds with one decimal, frames per second rounded to a whole number.
  static std::string FormatText(float deltaTime);
  // Screen height x 2 / 100, truncated.
  static int FontSizeFor(int screenHeight) { return screenHeight * 2 / 100; }

  void Update() override;      // the moving average, from the real (unscaled) frame time
  void LateUpdate() override;  // the overlay pass: placement, size, colour and text

 private:
  float deltaTime = 0;
};
