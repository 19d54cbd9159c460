// The desktop window: SDL2 with an OpenGL ES 3.0 context, portrait 9:16 by default, resizable and
// high-DPI aware (the framebuffer is in drawable pixels, which can exceed the window's coordinates).
// SDL stays inside this file pair and sdl_input/windowed_loop.
#pragma once

#include <glm/vec2.hpp>

#include <string>

struct SDL_Window;

namespace platform::sdl {

struct WindowOptions {
  int width = 540;  // window coordinates
  int height = 960;
  std::string title = "Twin Chop";
  bool vsync = true;         // swap with the display; the loop caps at 60 frames per second when it cannot
  bool hidden = false;       // tests and benchmarks may keep it off screen
  int multisample = 4;       // anti-aliasing samples; 0 for none (falls back to none when refused)
  bool fitToDisplay = true;  // a window taller or wider than the display shrinks to fit, keeping its shape
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Starts SDL's video (once; Open does it too). Call it before starting other threads: with no session
  // bus, SDL's D-Bus start forks a helper, and a child forked while another thread holds an allocator
  // lock (the sanitizers' allocator has no fork handlers) waits for ever before it can exec.
  bool StartVideo(std::string* error);
  // Starts SDL's video, opens the window and makes its GL ES 3.0 context current. False with a one-line
  // `error` (no display, no GL ES 3.0 driver).
  bool Open(const WindowOptions& options, std::string* error);
  void Close();
  bool open() const { return window_ != nullptr; }

  glm::ivec2 drawableSize() const;  // framebuffer pixels
  glm::ivec2 windowSize() const;    // window coordinates (mouse events use them)
  bool vsync() const { return vsync_; }
  void Swap();

  // Drops the GL context and makes a new one, as a phone may do behind our back; every GL object of the
  // old one is gone. False with `error` when no new context can be made.
  bool RecreateContext(std::string* error);
  bool HasCurrentContext() const;
  SDL_Window* handle() const { return window_; }

 private:
  bool CreateContext(std::string* error);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool vsync_ = false;
  bool wantVsync_ = true;
  bool videoStarted_ = false;
};

}  // namespace platform::sdl
