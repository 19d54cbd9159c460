// Window and GL ES context through SDL2.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>

namespace platform::sdl {

// Holds one SDL window with a GL ES 3.0 context current on it. Open starts the video subsystem,
// creates the window and lets CreateContext attach the context, while RecreateContext swaps the
// context under the same window. The two handles and videoStarted_ record what is held, so Close
// also works after a partial start or a second time.
Window::~Window() {
  Close();
}

bool Window::StartVideo(std::string* error) {
  // SDL counts subsystem starts, so an early call followed by Open must count once to match the
  // single quit in Close.
  if (videoStarted_) return true;
  // Touches must never turn into mouse clicks, nor mouse clicks into touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  return true;
}

bool Window::Open(const WindowOptions& o, std::string* error) {
  if (!StartVideo(error)) return false;
  wantVsync_ = o.vsync;
  int width = o.width, height = o.height;
  SDL_Rect usable;
  if (o.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // A small laptop screen: keep the portrait shape, lose some size (and leave room for the title bar).
    const double k = std::min({1.0, 0.92 * usable.w / width, 0.92 * usable.h / height});
    // With 540x960 on a usable 1366x728, height decides: k = 0.92 * 728 / 960, about 0.698, giving
    // 376x669.
    width = std::max(64, static_cast<int>(width * k));
    height = std::max(64, static_cast<int>(height * k));
  }
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (o.hidden ? SDL_WINDOW_HIDDEN : 0);
  // A refused multisample request gets a second pass without it; a request for 0 leaves after one
  // pass.
  for (int samples : {o.multisample, 0}) {
    // SDL picks the window's pixel format from these attributes, so they come before
    // SDL_CreateWindow and each pass needs a new window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (window_ && CreateContext(error)) return true;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (samples == 0) break;
  }
  // Keeps CreateContext's more specific message, and reads SDL's error before Close can disturb
  // it.
  if (error->empty()) *error = std::string("cannot open a window: ") + SDL_GetError();
  Close();
  return false;
}

bool Window::CreateContext(std::string* error) {
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // True only when the driver accepted the interval; the main loop caps frames itself otherwise.
  vsync_ = wantVsync_ && SDL_GL_SetSwapInterval(1) == 0;
  if (!wantVsync_) SDL_GL_SetSwapInterval(0);
  // A failed multisampled pass may have left its message here.
  error->clear();
  return true;
}

void Window::Close() {
  // The context goes before its window, and both before the video subsystem.
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted_ = false;
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool Window::RecreateContext(std::string* error) {
  if (!window_) return false;
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  return CreateContext(error);
}

bool Window::HasCurrentContext() const {
  // Without the null test, no context held and none current would compare equal.
  return context_ && SDL_GL_GetCurrentContext() == context_;
}

}  // namespace platform::sdl
