// DOM events to engine input.
#include "platform/web/web_input.h"

#include <glm/common.hpp>

namespace platform::web {

// Turns the browser's touch, mouse, wheel and key events into calls on engine::Input, which holds
// the pressed state; the only state kept here is the canvas geometry. Every pointer position
// passes through Pixels, so SetGeometry has to run before the first event and again whenever the
// canvas moves or changes size. Keys skip the geometry and are looked up by exact, case-sensitive
// code. Mouse and Key answer false for input without a mapping, and then leave the engine
// untouched.
std::optional<engine::Key> KeyForCode(std::string_view code) {
  using engine::Key;
  struct Entry {
    std::string_view code;
    Key key;
  };
  static constexpr Entry kKeys[] = {
      {"Space", Key::Space},
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"KeyA", Key::A},
      {"KeyD", Key::D},
      {"KeyJ", Key::J},
      {"KeyK", Key::K},
      {"KeyF", Key::F},
      {"Escape", Key::Escape},
      {"Enter", Key::Enter},
      {"NumpadEnter", Key::Enter},
      {"KeyP", Key::P},
  };
  for (const Entry& e : kKeys)
    if (e.code == code) return e.key;
  return std::nullopt;
}

void WebInput::SetGeometry(glm::vec2 canvasOrigin, glm::vec2 canvasCssSize, float pixelsPerCss) {
  origin_ = canvasOrigin;
  // At least 1 by 1, so the clamp in Pixels keeps a valid range even for a canvas of zero size.
  cssSize_ = glm::max(canvasCssSize, glm::vec2(1.0f));
  scale_ = pixelsPerCss > 0 ? pixelsPerCss : 1.0f;
}

glm::vec2 WebInput::Pixels(double clientX, double clientY) const {
  // With origin (10, 20) and scale 2, client (110, 70) is (100, 50) in CSS pixels and (200, 100)
  // on the canvas; a point left of the canvas gets x = 0. Clamping comes before scaling because
  // cssSize_ is in CSS pixels.
  const glm::vec2 css =
      glm::clamp(glm::vec2(static_cast<float>(clientX), static_cast<float>(clientY)) - origin_,
                 glm::vec2(0.0f), cssSize_);
  return css * scale_;
}

void WebInput::Touch(const EmscriptenTouchEvent& e, TouchPhase phase, engine::Input& input) const {
  for (int i = 0; i < e.numTouches; ++i) {
    const EmscriptenTouchPoint& t = e.touches[i];
    // The list also holds fingers that are merely resting; without this, a second finger's Start
    // would press the first again.
    if (!t.isChanged) continue;
    const engine::PointerId id{kTouchDevice, static_cast<int64_t>(t.identifier)};
    const glm::vec2 at = Pixels(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
    switch (phase) {
      case TouchPhase::Start:
        input.PointerDown(id, engine::PointerButton::Left, at);
        break;
      case TouchPhase::Move:
        input.PointerMove(id, at);
        break;
      case TouchPhase::End:
        input.PointerUp(id, at);
        break;
      case TouchPhase::Cancel:
        input.PointerCancel(id);
        break;
    }
  }
}

namespace {
std::optional<engine::PointerButton> ButtonFor(unsigned short domButton) {
  switch (domButton) {
    case 0:
      return engine::PointerButton::Left;
    case 1:
      return engine::PointerButton::Middle;
    case 2:
      return engine::PointerButton::Right;
    default:
      return std::nullopt;
  }
}
engine::PointerId MouseId(engine::PointerButton b) {
  return {engine::kMouseDevice, static_cast<int64_t>(b)};
}
}  // namespace

bool WebInput::Mouse(const EmscriptenMouseEvent& e, int eventType, engine::Input& input) const {
  const glm::vec2 at = Pixels(static_cast<double>(e.clientX), static_cast<double>(e.clientY));
  // Handled before the button lookup, since a move's button field names no pressed button.
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    for (auto b : {engine::PointerButton::Left, engine::PointerButton::Right, engine::PointerButton::Middle})
      input.PointerMove(MouseId(b), at);  // only held buttons move
    return true;
  }
  const auto button = ButtonFor(e.button);
  if (!button) return false;
  // Any type other than mousedown and mousemove counts as a release.
  if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN)
    input.PointerDown(MouseId(*button), *button, at);
  else
    input.PointerUp(MouseId(*button), at);
  return true;
}

bool WebInput::Wheel(const EmscriptenWheelEvent& e, engine::Input& input) const {
  constexpr double kPixelsPerLine = 100.0;  // what browsers send for one notch of a wheel
  constexpr double kLinesPerPage = 3.0;
  // A pixel delta of 250 is 2.5 lines, passed on as -2.5; one page is 3 lines.
  const double lines = e.deltaMode == DOM_DELTA_PIXEL  ? e.deltaY / kPixelsPerLine
                       : e.deltaMode == DOM_DELTA_LINE ? e.deltaY
                                                       : e.deltaY * kLinesPerPage;
  // The page's deltaY grows downwards.
  input.Wheel(Pixels(static_cast<double>(e.mouse.clientX), static_cast<double>(e.mouse.clientY)),
              static_cast<float>(-lines));
  return true;
}

bool WebInput::Key(const EmscriptenKeyboardEvent& e, bool down, engine::Input& input) {
  const auto key = KeyForCode(e.code);
  if (!key) return false;
  if (down)
    input.KeyDown(*key);
  else
    input.KeyUp(*key);
  return true;
}

}  // namespace platform::web
