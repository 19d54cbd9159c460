// The desktop main loop: a window with the renderer, SDL input into the engine, frame pacing and the app's
// lifecycle. Each frame: events -> screen size and safe area -> the engine's frame (`step`, whose draw
// hook renders) -> the screenshot when it is due -> swap -> pacing.
//
// - Pacing: vsync when the driver gives it; otherwise (or when swaps turn out not to wait) a cap at 60
//   frames per second. With `fixedStep` every frame advances the game by 1/60 s whatever the clock says
//   and nothing waits (screenshots and tests play the same frames on any machine).
// - Background (minimised, hidden, or the phone's app switch): every held pointer is released, `save`
//   runs, and the game does not advance until the window comes back.
// - A lost GL context (SDL_RENDER_DEVICE_RESET, or a context gone after a switch) is rebuilt with all
//   of the renderer's objects, not left black.
#pragma once

#include "platform/gles/renderer.h"
#include "platform/sdl/sdl_window.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Engine;
}

namespace platform::sdl {

struct WindowedOptions {
  WindowOptions window;
  std::string screenshotFile;  // written after `frames` frames when set
  int64_t frames = -1;         // < 0: until the window closes (or `step` says so)
  bool fixedStep = false;      // 1/60 s per frame and no waiting
  // With a screenshot: the frames before it are played but not drawn. The picture is the same (drawing
  // keeps no state from frame to frame) and software rendering would spend most of the run on frames
  // nobody sees.
  bool drawOnlyScreenshot = false;
};

struct WindowedHooks {
  std::function<bool(float seconds)> step;  // one engine frame; false ends the loop
  std::function<void()> save;               // the app goes to the background
  std::function<bool()> stop;               // asked to close (a stop signal), checked in the background too
  // After each drawn frame: what it took to draw, and the wall time of the whole frame (seconds).
  std::function<void(const gles::FrameStats&, double frameSeconds)> frameDrawn;
  // The window's renderer once it is ready, and null before it goes (for pictures drawn on request).
  std::function<void(gles::Renderer*)> renderer;
};

struct WindowedResult {
  int64_t frames = 0;
  bool contextRebuilt = false;  // at least once
};

// Opens the window and runs until it closes, `step` answers false or `frames` have run. False with a
// one-line `error` when the window, the renderer or the screenshot fails.
bool RunWindowed(engine::Engine& engine, const WindowedOptions& options, const WindowedHooks& hooks,
                 std::string* error, WindowedResult* result = nullptr);

// The caller's set-up that needs no window (it makes the engine), run on a worker while the window and its
// context open, so that a start waits for the longer of the two rather than their sum; the renderer's
// models, font and sprites follow it on that worker. Null with `error` when it fails.
using SetUp = std::function<engine::Engine*(std::string* error)>;
// As RunWindowed with the engine `setUp` makes. When the set-up fails, its error is given and the window
// is not used (`setUpFailed` tells the two failures apart); when the window fails, the set-up has still
// run to its end.
bool RunWindowedAfter(const SetUp& setUp, const WindowedOptions& options, const WindowedHooks& hooks,
                      std::string* error, WindowedResult* result = nullptr, bool* setUpFailed = nullptr);

// The safe-area insets a desktop run pretends to have, from TWINCHOP_SAFE_AREA="left,top,right,bottom"
// (pixels; for trying layouts with a notch). Zero when unset; a malformed value is reported once.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
};
Insets SafeAreaFromEnvironment();

}  // namespace platform::sdl
