// SDL events to engine input.
#include "platform/sdl/sdl_input.h"

#include "engine/input/input.h"

#include <SDL.h>
#include <glm/common.hpp>

#include <algorithm>

namespace platform::sdl {

// SDL events become pointer, wheel and key calls on the engine's input. Handle chooses by event
// type and brings positions to drawable pixels: the mouse from window coordinates through
// MousePixels, touches from fractions of the drawable. Both depend on the sizes last given to
// SetGeometry, which start at 1x1, so it has to be called before the first pointer event and after
// a resize. The bridge itself keeps no record of what is held.
std::optional<engine::Key> KeyForScancode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_SPACE:
      return engine::Key::Space;
    case SDL_SCANCODE_LEFT:
      return engine::Key::Left;
    case SDL_SCANCODE_RIGHT:
      return engine::Key::Right;
    case SDL_SCANCODE_A:
      return engine::Key::A;
    case SDL_SCANCODE_D:
      return engine::Key::D;
    case SDL_SCANCODE_J:
      return engine::Key::J;
    case SDL_SCANCODE_K:
      return engine::Key::K;
    case SDL_SCANCODE_F:
      return engine::Key::F;
    case SDL_SCANCODE_ESCAPE:
      return engine::Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return engine::Key::Escape;  // a phone's back button
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return engine::Key::Enter;
    case SDL_SCANCODE_P:
      return engine::Key::P;
    default:
      return std::nullopt;
  }
}

void InputBridge::SetGeometry(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // At least 1 each way, so that a window reported with size 0 can't make MousePixels divide by
  // zero.
  window_ = glm::max(windowSize, glm::ivec2(1));
  drawable_ = glm::max(drawableSize, glm::ivec2(1));
}

// With an 800x600 window and a 1600x1200 drawable, (100, 50) becomes (200, 100).
glm::vec2 InputBridge::MousePixels(int x, int y) const {
  return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * glm::vec2(drawable_) / glm::vec2(window_);
}

namespace {
std::optional<engine::PointerButton> ButtonFor(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return engine::PointerButton::Left;
    case SDL_BUTTON_RIGHT:
      return engine::PointerButton::Right;
    case SDL_BUTTON_MIDDLE:
      return engine::PointerButton::Middle;
    default:
      return std::nullopt;
  }
}
// Each button has its own id, so two held together are two separate pointers.
engine::PointerId MouseId(engine::PointerButton b) {
  return {engine::kMouseDevice, static_cast<int64_t>(b)};
}
}  // namespace

bool InputBridge::Handle(const SDL_Event& e, engine::Input& input) const {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // a touch already counted as itself
      const auto button = ButtonFor(e.button.button);
      // A button without a mapping is still reported as input, though nothing is passed on.
      if (!button) return true;
      const glm::vec2 at = MousePixels(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        input.PointerDown(MouseId(*button), *button, at);
      else
        input.PointerUp(MouseId(*button), at);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      const glm::vec2 at = MousePixels(e.motion.x, e.motion.y);
      // A motion goes to all three button ids, so a drag with two buttons held moves both
      // pointers.
      for (auto b :
           {engine::PointerButton::Left, engine::PointerButton::Right, engine::PointerButton::Middle})
        input.PointerMove(MouseId(b), at);  // only held buttons move
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      int x = 0, y = 0;
      // The position comes from SDL's current mouse state, in window coordinates like the button
      // events.
      SDL_GetMouseState(&x, &y);
      // A flipped wheel reports the opposite sign, so y = -1 becomes 1 line.
      const float lines =
          static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      input.Wheel(MousePixels(x, y), lines);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Both parts are needed: two touch devices may use the same finger id.
      const engine::PointerId id{static_cast<int64_t>(e.tfinger.touchId),
                                 static_cast<int64_t>(e.tfinger.fingerId)};
      // On a drawable 1600 wide, x = 0.25 lands at 400; a fraction outside 0 to 1 is held at the
      // edge.
      const glm::vec2 at(std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(drawable_.x),
                         std::clamp(e.tfinger.y, 0.0f, 1.0f) * static_cast<float>(drawable_.y));
      if (e.type == SDL_FINGERDOWN)
        input.PointerDown(id, engine::PointerButton::Left, at);
      else if (e.type == SDL_FINGERUP)
        input.PointerUp(id, at);
      else
        input.PointerMove(id, at);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const auto key = KeyForScancode(e.key.keysym.scancode);
      // False leaves an unmapped key to the caller as an event that didn't concern input.
      if (!key) return false;
      if (e.type == SDL_KEYDOWN)
        input.KeyDown(*key);
      else
        input.KeyUp(*key);
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // This lets go of what is held but leaves the geometry alone; a new size has to come
          // through SetGeometry.
          input.ReleaseAll();
          return true;
        default:
          return false;
      }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      input.ReleaseAll();
      return true;
    default:
      return false;
  }
}

}  // namespace platform::sdl
