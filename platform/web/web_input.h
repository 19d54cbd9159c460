// The page's DOM events into the engine's input state, by the same rules as the desktop's bridge:
// - each touch is its own pointer, keyed by (kTouchDevice, the touch's identifier), at the canvas pixel
//   under the finger; a touchcancel is a release of that touch only;
// - mouse buttons are pointers of engine::kMouseDevice with the button as finger and as button; touches
//   never come back as mice: the canvas's touch handlers cancel the browser's emulated mouse events;
// - keys reach the input state by their physical code (repeats are the input's to ignore);
// - losing focus, going to the background and a change of the canvas's size release every held pointer
//   and key (the caller calls engine::Input::ReleaseAll).
#pragma once

#include "engine/input/input.h"

#include <emscripten/html5.h>
#include <glm/vec2.hpp>

#include <optional>
#include <string_view>

namespace platform::web {

// The engine key for a KeyboardEvent.code ("Space", "ArrowLeft", "KeyA", ...), or none.
std::optional<engine::Key> KeyForCode(std::string_view code);

class WebInput {
 public:
  static constexpr int64_t kTouchDevice = 1;
  enum class TouchPhase { Start, Move, End, Cancel };

  // Where the canvas sits in the page (client CSS pixels), and its pixels per CSS pixel.
  void SetGeometry(glm::vec2 canvasOrigin, glm::vec2 canvasCssSize, float pixelsPerCss);
  // The changed touches of one DOM touch event.
  void Touch(const EmscriptenTouchEvent& event, TouchPhase phase, engine::Input& input) const;
  // mousedown / mouseup / mousemove; false for a button the game does not use.
  bool Mouse(const EmscriptenMouseEvent& event, int eventType, engine::Input& input) const;
  // The wheel, in lines (pixel and page deltas converted); positive turns towards the top.
  bool Wheel(const EmscriptenWheelEvent& event, engine::Input& input) const;
  // keydown / keyup; false for a key the game does not use (the browser keeps it).
  static bool Key(const EmscriptenKeyboardEvent& event, bool down, engine::Input& input);

  // A client point (CSS pixels) as canvas pixels, kept inside the canvas.
  glm::vec2 Pixels(double clientX, double clientY) const;

 private:
  glm::vec2 origin_{0.0f};
  glm::vec2 cssSize_{1.0f};
  float scale_ = 1.0f;
};

}  // namespace platform::web
