// SDL's input events into the engine's input state, by the rules touch players notice:
// - touches are pointers keyed by (touch device, finger id), at the drawable pixel under the finger;
// - mouse buttons are pointers of engine::kMouseDevice with the button as finger and as button; mouse
//   events that SDL synthesises from touches (SDL_TOUCH_MOUSEID) are ignored;
// - keys reach the input state (repeats are the input's to ignore);
// - losing focus, going to the background, being hidden or minimised, and any resize release every held
//   pointer and key (engine::Input::ReleaseAll), so no knife stays down with no finger on it.
#pragma once

#include <glm/vec2.hpp>

#include <optional>

union SDL_Event;

namespace engine {
class Input;
enum class Key : uint8_t;
}  // namespace engine

namespace platform::sdl {

// The engine key for an SDL scancode (physical key), or none for keys the game does not use.
std::optional<engine::Key> KeyForScancode(int scancode);

class InputBridge {
 public:
  // The window's coordinate space and its drawable in pixels (they differ on high-DPI screens).
  void SetGeometry(glm::ivec2 windowSize, glm::ivec2 drawableSize);
  // Feeds one event to `input`. True when the event concerned input.
  bool Handle(const SDL_Event& event, engine::Input& input) const;

 private:
  glm::vec2 MousePixels(int x, int y) const;
  glm::ivec2 window_{1, 1};
  glm::ivec2 drawable_{1, 1};
};

}  // namespace platform::sdl
