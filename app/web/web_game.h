// The browser's main loop: a WebGL 2 context on the page's canvas with the shared GLES3 renderer, the DOM's
// touch, mouse and key events into the engine (WebInput), and one engine frame per animation frame.
//
// - The canvas follows the viewport: its backing store is the CSS size times the device pixel ratio
//   (capped at kMaxPixelRatio), checked at every resize event and every frame; a change releases every held
//   pointer, as a resized window does on the desktop. The safe-area insets come from the page.
// - Hidden page (tab switch, phone's app switch, screen off): every held pointer is released, the session
//   saves as it does going to the background, and the game does not advance until the page shows again.
//   The page closing saves the same way. A lost focus releases every held pointer.
// - A lost WebGL context stops the drawing (the page asks for a reload); a restored one is rebuilt.
// - With `fixedStep` every frame advances the game by 1/60 s whatever the clock says, the SDKs run on the
//   simulated clock (a fetch's answer waited for at its simulated time) and the desktop's knife keys are
//   left out, so that a seed and a script play tick for tick as `twinchop --headless` plays them;
//   `ticksPerFrame` plays that many ticks in each animation frame and draws one in that many; once the
//   --levels attempts are played the game stands still, as the headless program ends there.
// - The sound bank is synthesised on the frame after the first one and the models and shop icons built on
//   the next (the boot screen shows for two seconds before any music, effect or model is needed), so only
//   what the first picture needs waits for the wasm to start. Then each clip is loaded into the browser's
//   audio, one a frame, music first: a first play during a run (the win sound, the game-over music) would
//   otherwise copy its samples in that frame.
// - With `appIconSize` the page draws the app icon once and hands its PNG to Module.onAppIcon(bytes).
// - The back gesture (Back) closes the open panel or opens the game's pause during a run.
// The page hears of events through Module.onGameEvent(name): "first_frame", "context_lost",
// "context_restored", "run_on" and "run_off" (a run is being played, or no longer);
// and through Module.onGameError(message) when the game stops on an error.
#pragma once

#include "app/web/state_snapshot.h"
#include "platform/gles/renderer.h"
#include "platform/web/web_input.h"

#include <emscripten/html5.h>

#include <memory>
#include <string>
#include <vector>

namespace app {
class Session;
}
namespace engine {
class AudioClip;
}
namespace platform {
class OpenALBackend;
}

namespace platform::web {

struct WebGameOptions {
  std::string canvas = "#canvas";  // the page's canvas, as a CSS selector
  bool fixedStep = false;
  static constexpr int kMostTicksPerFrame = 64;
  int ticksPerFrame = 1;  // with fixedStep: fixed ticks played per animation frame (a replay's fast pace)
  int appIconSize = 0;    // > 0: draws the app icon this many pixels square and plays nothing
  bool appIconMaskable = false;    // the icon's models kept inside a launcher's circle
  OpenALBackend* audio = nullptr;  // the page's sound (not owned), to load the clips before their first play
};

class WebGame {
 public:
  static constexpr float kMaxPixelRatio =
      2.0f;  // a phone's 3x screen draws at 2x: a third of the pixels cost less

  WebGame(app::Session& session, WebGameOptions options);
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // Makes the context and the renderer, listens to the page and starts the frame loop. False with a
  // one-line `error` when the browser has no WebGL 2 or the renderer cannot be built.
  bool Start(std::string* error);
  // The page's snapshot (state_snapshot.h); valid until the next call.
  const std::string& State();
  // The browser's back gesture: closes the open panel (the pause panel too), or pauses a run; never
  // leaves the page.
  void Back();

 private:
  static void Frame(void* self);
  void Step();
  // The frame's calls to the browser's audio go out in a task of their own, after the frame.
  void SendSoundLater();
  static void SendSound(void* self);
  void UpdateGeometry();
  void EnterBackground();
  void Stop(const std::string& why);  // ends the frame loop and tells the page why
  void Listen();
  bool DrawAppIcon(std::string* error);
  void WatchRun();  // tells the page when a run starts or stops (its wake lock follows)

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* e, void* self);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* e, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
  static const char* OnBeforeUnload(int type, const void* reserved, void* self);
  static EM_BOOL OnContextLost(int type, const void* reserved, void* self);
  static EM_BOOL OnContextRestored(int type, const void* reserved, void* self);

  app::Session& session_;
  WebGameOptions options_;
  gles::Renderer renderer_;
  WebInput input_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  int width_ = 1, height_ = 1;  // the canvas's pixels
  int layoutChangesSeen_ = -1;  // web_watch_layout's count when the geometry was last read
  PageFacts facts_;
  bool firstFrameTold_ = false;
  bool soundBuilt_ = false;
  bool modelsBuilt_ = false;
  std::vector<std::shared_ptr<const engine::AudioClip>>
      clipsToLoad_;  // the bank's, in the order they are loaded
  size_t clipsLoaded_ = 0;
  bool runOn_ = false;    // as last told to the page
  bool drawTick_ = true;  // false for the ticks a replay's frame plays without drawing
  bool played_ = false;   // at fixed frames: the asked-for attempts are played, the game stands still
  bool savedSinceHidden_ = false;
  bool soundDue_ = false;  // a task to send the deferred audio calls is waiting
  double last_ = 0;        // ms, the last frame's start
  double frameMsSum_ = 0;  // over the current window of frames
  double frameMsMax_ = 0;
  int frameMsCount_ = 0;
  std::string state_;
};

}  // namespace platform::web
