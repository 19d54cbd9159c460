// The desktop main loop.
#include "platform/sdl/windowed_loop.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/ui/ui_context.h"
#include "platform/sdl/knife_keys.h"
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

namespace platform::sdl {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameCap = 1.0 / 60.0;
constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr float kLongestFrame = 0.25f;  // a stall (debugger, drag) counts as this much at most

}  // namespace

Insets SafeAreaFromEnvironment() {
  Insets in;
  const char* v = std::getenv("TWINCHOP_SAFE_AREA");
  if (!v || !*v) return in;
  if (std::sscanf(v, "%f,%f,%f,%f", &in.left, &in.top, &in.right, &in.bottom) != 4) {
    engine::Log::Get().Warning(std::string("TWINCHOP_SAFE_AREA='") + v +
                               "' is not left,top,right,bottom; ignored");
    return {};
  }
  return in;
}

bool RunWindowed(engine::Engine& engine, const WindowedOptions& options, const WindowedHooks& hooks,
                 std::string* error, WindowedResult* resultOut) {
  return RunWindowedAfter([&engine](std::string*) { return &engine; }, options, hooks, error, resultOut);
}

bool RunWindowedAfter(const SetUp& setUp, const WindowedOptions& options, const WindowedHooks& hooks,
                      std::string* error, WindowedResult* resultOut, bool* setUpFailed) {
  WindowedResult result;
  Window window;
  WindowOptions wo = options.window;
  if (options.fixedStep) {
    wo.vsync = false;
    wo.fitToDisplay = false;  // pictures come out at the size asked for
  }
  // SDL's video first, before the set-up's thread: its start may fork a helper (see Window::StartVideo).
  std::string videoError;
  const bool videoStarted = window.StartVideo(&videoError);
  // The set-up and the renderer's models, font and sprites need no context: they are made on a worker
  // while the window and its context open (nothing else touches the engine meanwhile).
  gles::Renderer renderer;
  renderer.DeferIcons();  // drawn at the start of the second frame
  engine::Engine* made = nullptr;
  std::string setUpError;
  std::thread prepare([&] {
    try {
      made = setUp(&setUpError);
      if (made) renderer.PrepareCpu(*made);
    } catch (const std::exception& e) {  // out of memory, say: reported as the set-up's failure
      made = nullptr;
      setUpError = std::string("the start failed: ") + e.what();
    }
  });
  const bool opened = videoStarted && window.Open(wo, error);
  if (!videoStarted) *error = videoError;
  prepare.join();
  if (setUpFailed) *setUpFailed = made == nullptr;
  if (!made) {
    *error = setUpError;
    return false;
  }
  engine::Engine& engine = *made;
  if (!opened) return false;
  if (!renderer.Init(engine, error)) return false;
  if (hooks.renderer) hooks.renderer(&renderer);

  InputBridge bridge;
  const Insets insets = SafeAreaFromEnvironment();
  auto updateGeometry = [&] {
    const glm::ivec2 d = window.drawableSize();
    bridge.SetGeometry(window.windowSize(), d);
    engine.input().ScreenSize(d.x, d.y);
    engine::UiContext::Of(engine).safeAreaInsets({insets.left, insets.top, insets.right, insets.bottom});
  };
  updateGeometry();

  engine::GameObject& keysObject = engine.projectScene().CreateObject("KnifeKeys");
  keysObject.AddComponent<KnifeKeys>();

  glm::ivec2 drawSize = window.drawableSize();
  bool draw = true;
  engine.onDraw = [&] {
    if (draw) renderer.Render(engine, drawSize.x, drawSize.y);
  };

  auto rebuildContext = [&]() -> bool {
    // Whatever the old context held is gone: forget it and build everything again.
    renderer.ContextLost();
    if (!window.HasCurrentContext() && !window.RecreateContext(error)) return false;
    if (!renderer.Init(engine, error)) return false;
    result.contextRebuilt = true;
    engine::Log::Get().Info("GL context rebuilt");
    return true;
  };

  bool running = true, background = false, ok = true;
  bool capFrames = !window.vsync();
  int fastSwaps = 0;
  Clock::time_point last = Clock::now();
  while (running) {
    if (hooks.stop && hooks.stop()) break;  // as SDL_QUIT, whether playing or in the background
    SDL_Event e;
    bool contextReset = false;
    while (SDL_PollEvent(&e)) {
      bridge.Handle(e, engine.input());
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          if (!background && hooks.save) hooks.save();
          background = true;
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          background = false;
          contextReset = contextReset || !window.HasCurrentContext();
          last = Clock::now();
          break;
        case SDL_RENDER_DEVICE_RESET:
          contextReset = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
            if (!background && hooks.save) hooks.save();
            background = !options.fixedStep;  // a hidden test window keeps playing
          } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            background = false;
            last = Clock::now();
          } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            updateGeometry();
          }
          break;
        default:
          break;
      }
    }
    if (!running) break;
    if (contextReset && !rebuildContext()) {
      ok = false;
      break;
    }
    if (background) {
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }

    if (result.frames == 1) renderer.BuildDeferredModels(engine);  // the first frame is up (or played unseen)
    const Clock::time_point frameStart = Clock::now();
    float seconds = kFixedFrame;
    if (!options.fixedStep)
      seconds = std::min(kLongestFrame, std::chrono::duration<float>(frameStart - last).count());
    last = frameStart;
    drawSize = window.drawableSize();
    const bool shotDue = !options.screenshotFile.empty() && result.frames + 1 == options.frames;
    draw = !options.drawOnlyScreenshot || options.screenshotFile.empty() || shotDue;
    if (!hooks.step(seconds)) running = false;
    ++result.frames;

    if (!options.screenshotFile.empty() && result.frames == options.frames) {
      std::vector<uint8_t> pixels;
      if (!gles::Renderer::ReadPixels(drawSize.x, drawSize.y, &pixels) ||
          !gles::WritePng(options.screenshotFile, drawSize.x, drawSize.y, pixels, error)) {
        if (error->empty()) *error = "cannot read the frame back for '" + options.screenshotFile + "'";
        ok = false;
      }
      running = false;
    }
    if (options.frames >= 0 && result.frames >= options.frames) running = false;
    if (!draw) continue;
    window.Swap();

    const double frameSeconds = std::chrono::duration<double>(Clock::now() - frameStart).count();
    if (hooks.frameDrawn) hooks.frameDrawn(renderer.stats(), frameSeconds);
    if (options.fixedStep) continue;
    // Swaps that come back far sooner than a display refresh mean vsync is not really there.
    if (!capFrames) {
      fastSwaps = frameSeconds < kFrameCap * 0.5 ? fastSwaps + 1 : 0;
      if (fastSwaps > 30) capFrames = true;
    }
    if (capFrames)
      std::this_thread::sleep_until(
          frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameCap)));
  }

  engine.onDraw = nullptr;
  if (hooks.renderer) hooks.renderer(nullptr);
  keysObject.SetActive(false);
  engine.Destroy(keysObject);
  renderer.Release();
  window.Close();
  if (resultOut) *resultOut = result;
  return ok;
}

}  // namespace platform::sdl
