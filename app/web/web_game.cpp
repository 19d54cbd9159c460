// The browser's main loop.
#include "app/web/web_game.h"

#include "app/session.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/ui/ui_context.h"
#include "platform/gles/gl.h"
#include "platform/openal/openal_backend.h"
#include "platform/sdl/knife_keys.h"
#include "platform/web/fetch_http.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace platform::web {

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr double kClockSlack = 1e-6;       // s: an answer due at about the next frame's time is waited for
constexpr double kLongestFrameMs = 250.0;  // a stall (a tab in the background) counts as this much at most
constexpr int kFrameWindow = 60;           // frames averaged for the page's frame time
constexpr int kRunWatchFrames = 10;        // how often the page's wake lock hears whether a run is on

// The JavaScript in EM_JS is left as written (the formatter would split its === and !==).
// clang-format off
EM_JS(void, web_tell_page, (const char* name), {
  if (typeof Module.onGameEvent === 'function') Module.onGameEvent(UTF8ToString(name));
});
// clang-format on

// clang-format off
EM_JS(void, web_tell_page_error, (const char* message), {
  if (typeof Module.onGameError === 'function') Module.onGameError(UTF8ToString(message));
});
// clang-format on

// The app icon's PNG, handed to the page (the build's icon step reads it).
// clang-format off
EM_JS(void, web_hand_app_icon, (const char* path), {
  var bytes = FS.readFile(UTF8ToString(path));
  if (typeof Module.onAppIcon === 'function') Module.onAppIcon(bytes);
});
// clang-format on

// The canvas's place in the page and the safe-area insets the page measured (CSS pixels).
// clang-format off
EM_JS(void, web_canvas_geometry, (const char* selector, double* out), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var r = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0};
  var inset = typeof Module.safeAreaInsets === 'function' ? Module.safeAreaInsets() : [ 0, 0, 0, 0 ];
  HEAPF64[(out >> 3) + 0] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + 2 + i] = +inset[i] || 0;
});
// clang-format on

// Counts what can move or resize the canvas (the window's size, the screen turning, full screen, the
// canvas's own box), so that a frame reads the layout only after one of them: each read makes the
// browser answer for its layout, every frame.
// clang-format off
EM_JS(void, web_watch_layout, (const char* selector), {
  Module.layoutChanges = 0;
  var changed = function() { Module.layoutChanges++; };
  window.addEventListener('resize', changed);
  window.addEventListener('orientationchange', changed);
  document.addEventListener('fullscreenchange', changed);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', changed);
  var canvas = document.querySelector(UTF8ToString(selector));
  if (canvas && typeof ResizeObserver === 'function') new ResizeObserver(changed).observe(canvas);
});
EM_JS(int, web_layout_changes, (), { return Module.layoutChanges | 0; });
// clang-format on

}  // namespace

WebGame::WebGame(app::Session& session, WebGameOptions options)
    : session_(session), options_(std::move(options)) {}

WebGame::~WebGame() {
  session_.engine().onDraw = nullptr;
  if (context_) emscripten_webgl_destroy_context(context_);
}

bool WebGame::Start(std::string* error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  // Multisampling pays off on a low-density screen; at 2x pixels the edges are fine without it.
  attrs.antialias = emscripten_get_device_pixel_ratio() < 1.5 ? EM_TRUE : EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;
  context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &attrs);
  if (context_ <= 0) {
    context_ = 0;
    *error = "this browser gives no WebGL 2 context";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  if (options_.appIconSize > 0) return DrawAppIcon(error);
  UpdateGeometry();
  engine::Engine& engine = session_.engine();
  renderer_.DeferModels();
  if (!renderer_.Init(engine, error)) return false;

  // At fixed frames the page plays as the headless program does, which has no keyboard: an object of the
  // keys' own would be one more in every state line.
  if (!options_.fixedStep)
    engine.projectScene().CreateObject("KnifeKeys").AddComponent<platform::sdl::KnifeKeys>();
  engine.onDraw = [this] {
    if (drawTick_ && !facts_.contextLost && renderer_.ready())
      renderer_.Render(session_.engine(), width_, height_);
  };
  // Each call into the browser's OpenAL builds or rewires Web Audio nodes: they wait for the frame's end.
  if (options_.audio) options_.audio->DeferCalls(true);
  Listen();
  last_ = emscripten_get_now();
  // 0 frames per second: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(&WebGame::Frame, this, 0, EM_FALSE);
  return true;
}

bool WebGame::DrawAppIcon(std::string* error) {
  const int size = options_.appIconSize;
  emscripten_set_canvas_element_size(options_.canvas.c_str(), size, size);
  if (!renderer_.Init(session_.engine(), error)) return false;
  renderer_.DrawAppIcon(session_.engine(), size, options_.appIconMaskable);
  std::vector<uint8_t> rgba;
  constexpr const char* kPath = "/app-icon.png";
  if (!gles::Renderer::ReadPixels(size, size, &rgba) || !gles::WritePng(kPath, size, size, rgba, error)) {
    if (error->empty()) *error = "the app icon could not be read back";
    return false;
  }
  web_hand_app_icon(kPath);
  return true;
}

void WebGame::Listen() {
  const char* canvas = options_.canvas.c_str();
  emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebGame::OnTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebGame::OnTouch);
  emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebGame::OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebGame::OnTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebGame::OnMouse);
  // Released or moved outside the canvas still counts.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnMouse);
  emscripten_set_wheel_callback(canvas, this, EM_TRUE, &WebGame::OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnBlur);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &WebGame::OnResize);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &WebGame::OnVisibility);
  emscripten_set_beforeunload_callback(this, &WebGame::OnBeforeUnload);
  emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, &WebGame::OnContextLost);
  emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, &WebGame::OnContextRestored);
  web_watch_layout(canvas);
}

void WebGame::UpdateGeometry() {
  double cssW = 1, cssH = 1;
  emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
  const float ratio =
      std::clamp(static_cast<float>(emscripten_get_device_pixel_ratio()), 1.0f, kMaxPixelRatio);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  double g[6] = {0, 0, 0, 0, 0, 0};
  web_canvas_geometry(options_.canvas.c_str(), g);
  engine::Engine& engine = session_.engine();
  if (w != width_ || h != height_) {
    // Whatever was held was held on the old layout: no knife stays down with no finger known on it.
    if (width_ > 1 || height_ > 1) engine.input().ReleaseAll();
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
  }
  facts_.pixelsPerCss = static_cast<float>(w) / static_cast<float>(std::max(cssW, 1.0));
  facts_.canvasOrigin = {static_cast<float>(g[0]), static_cast<float>(g[1])};
  input_.SetGeometry(facts_.canvasOrigin, {static_cast<float>(cssW), static_cast<float>(cssH)},
                     facts_.pixelsPerCss);
  engine.input().ScreenSize(w, h);
  const float s = facts_.pixelsPerCss;
  engine::UiContext::Of(engine).safeAreaInsets({static_cast<float>(g[2]) * s, static_cast<float>(g[3]) * s,
                                                static_cast<float>(g[4]) * s, static_cast<float>(g[5]) * s});
}

void WebGame::Frame(void* self) {
  auto& game = *static_cast<WebGame*>(self);
  game.Step();
  game.SendSoundLater();
}

void WebGame::SendSoundLater() {
  if (soundDue_ || !options_.audio || !options_.audio->HasDeferredCalls()) return;
  soundDue_ = true;
  emscripten_async_call(&WebGame::SendSound, this, 0);
}

void WebGame::SendSound(void* self) {
  auto& game = *static_cast<WebGame*>(self);
  game.soundDue_ = false;
  if (game.options_.audio) game.options_.audio->Flush();
}

void WebGame::Step() {
  const double now = emscripten_get_now();
  if (facts_.paused || played_) {
    last_ = now;
    return;
  }
  if (const int changes = web_layout_changes(); changes != layoutChangesSeen_) {
    layoutChangesSeen_ = changes;
    UpdateGeometry();
  }
  const float seconds = options_.fixedStep
                            ? kFixedFrame
                            : static_cast<float>(std::clamp(now - last_, 0.0, kLongestFrameMs) / 1000.0);
  last_ = now;
  // A replay may play several fixed ticks in one animation frame and draws every ticks-th of them, counted
  // from the start: which ticks are drawn does not depend on the browser's pace (a wait for an answer ends
  // a frame early), since drawing reads the UI's layout, whose caches fill as it is read.
  const int ticks =
      options_.fixedStep ? std::clamp(options_.ticksPerFrame, 1, WebGameOptions::kMostTicksPerFrame) : 1;
  const int64_t framesBefore = facts_.frames;
  for (int i = 0; i < ticks; ++i) {
    // At fixed frames the SDKs are on the simulated clock: a fetch's answer is held to its simulated time,
    // so the game waits here for one the browser has not delivered by then (as headless waits for it).
    if (options_.fixedStep &&
        session_.engine().time().unscaledTime + kFixedFrame + kClockSlack >= EarliestAwaitedAnswer())
      break;
    drawTick_ = (facts_.frames + 1) % ticks == 0;
    // Nothing thrown may unwind into the browser's frame callback: the page would freeze on a half frame.
    try {
      // At fixed frames the page ends its play where the headless program would end (--levels played).
      if (!session_.Step(seconds) && options_.fixedStep) played_ = true;
    } catch (const std::exception& e) {
      Stop(std::string("the game stopped: ") + e.what());
      return;
    } catch (...) {
      Stop("the game stopped on an unknown error");
      return;
    }
    ++facts_.frames;
    if (played_) break;
  }
  drawTick_ = true;
  if (facts_.frames == framesBefore) return;
  facts_.fog = renderer_.stats().scene.fogColor;
  facts_.drawCalls = renderer_.stats().drawCalls;
  facts_.triangles = renderer_.stats().triangles;
  const double took = emscripten_get_now() - now;
  facts_.recentFrameMs[static_cast<size_t>((facts_.frames - 1) % PageFacts::kRecentFrames)] =
      static_cast<float>(took);
  frameMsSum_ += took;
  frameMsMax_ = std::max(frameMsMax_, took);
  if (++frameMsCount_ == kFrameWindow) {
    facts_.frameMs = frameMsSum_ / kFrameWindow;
    facts_.frameMsMax = frameMsMax_;
    frameMsSum_ = 0;
    frameMsMax_ = 0;
    frameMsCount_ = 0;
  }
  if (facts_.frames / kRunWatchFrames != framesBefore / kRunWatchFrames) WatchRun();
  // What the first frame did not wait for, one piece a frame while the boot screen shows.
  if (firstFrameTold_ && !soundBuilt_) {
    soundBuilt_ = true;
    session_.BuildSoundBank();
    if (options_.audio) clipsToLoad_ = session_.SoundClips();
  } else if (soundBuilt_ && !modelsBuilt_ && !facts_.contextLost) {
    modelsBuilt_ = true;
    renderer_.BuildDeferredModels(session_.engine());
  } else if (clipsLoaded_ < clipsToLoad_.size()) {
    options_.audio->Preload(clipsToLoad_[clipsLoaded_]);
    if (++clipsLoaded_ == clipsToLoad_.size()) clipsToLoad_ = {};
  }
  if (!firstFrameTold_ && renderer_.ready() && !facts_.contextLost) {
    firstFrameTold_ = true;
    web_tell_page("first_frame");
  }
}

void WebGame::Stop(const std::string& why) {
  engine::Log::Get().Error(why);
  emscripten_cancel_main_loop();
  web_tell_page_error(why.c_str());
}

void WebGame::EnterBackground() {
  session_.engine().input().ReleaseAll();
  if (savedSinceHidden_) return;
  session_.EnterBackground();
  if (options_.audio) options_.audio->Flush();  // the page may stop running its timers now
  savedSinceHidden_ = true;
}

void WebGame::WatchRun() {
  const bool on = !facts_.paused && ScreenOnTop(session_) == "run";
  if (on == runOn_) return;
  runOn_ = on;
  web_tell_page(on ? "run_on" : "run_off");
}

void WebGame::Back() {
  if (facts_.paused || !firstFrameTold_) return;
  if (CloseOpenPanel(session_)) return;  // the pause panel among them: back on it plays on
  // During a run the game's own pause opens: the knives lift, time and music stop, RESUME plays on.
  if (ScreenOnTop(session_) == "run") session_.PauseRun();
}

const std::string& WebGame::State() {
  state_ = StateSnapshot(session_, facts_);
  return state_;
}

EM_BOOL WebGame::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  const WebInput::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::TouchPhase::Start
                                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::TouchPhase::Move
                                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? WebInput::TouchPhase::End
                                                                          : WebInput::TouchPhase::Cancel;
  game.input_.Touch(*e, phase, game.session_.engine().input());
  return EM_TRUE;  // no scrolling, no zoom, no emulated mouse events after it
}

EM_BOOL WebGame::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  const bool used = game.input_.Mouse(*e, type, game.session_.engine().input());
  return used && type == EMSCRIPTEN_EVENT_MOUSEDOWN;  // keeps the canvas from starting a text selection
}

EM_BOOL WebGame::OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  return game.input_.Wheel(*e, game.session_.engine().input());  // the page itself does not scroll
}

EM_BOOL WebGame::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  return WebInput::Key(*e, type == EMSCRIPTEN_EVENT_KEYDOWN, game.session_.engine().input());
}

EM_BOOL WebGame::OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebGame*>(self)->session_.engine().input().ReleaseAll();
  return EM_FALSE;
}

EM_BOOL WebGame::OnResize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<WebGame*>(self)->UpdateGeometry();
  return EM_FALSE;
}

EM_BOOL WebGame::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  if (e->hidden) {
    game.EnterBackground();
    game.facts_.paused = true;
    game.WatchRun();
  } else {
    game.facts_.paused = false;
    game.savedSinceHidden_ = false;
    game.last_ = emscripten_get_now();
  }
  return EM_FALSE;
}

const char* WebGame::OnBeforeUnload(int, const void*, void* self) {
  static_cast<WebGame*>(self)->EnterBackground();
  return nullptr;  // no "leave this page?" question
}

EM_BOOL WebGame::OnContextLost(int, const void*, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  game.facts_.contextLost = true;
  game.renderer_.ContextLost();
  engine::Log::Get().Warning("the WebGL context was lost");
  web_tell_page("context_lost");
  return EM_TRUE;  // asks the browser to give it back
}

EM_BOOL WebGame::OnContextRestored(int, const void*, void* self) {
  auto& game = *static_cast<WebGame*>(self);
  emscripten_webgl_make_context_current(game.context_);
  // The loss itself is queued as a GL error (CONTEXT_LOST_WEBGL): it must not read as a failed rebuild.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  std::string error;
  if (!game.renderer_.Init(game.session_.engine(), &error)) {
    engine::Log::Get().Error("the WebGL context came back but the renderer could not be rebuilt: " + error);
    return EM_TRUE;
  }
  game.facts_.contextLost = false;
  engine::Log::Get().Info("WebGL context rebuilt");
  web_tell_page("context_restored");
  return EM_TRUE;
}

}  // namespace platform::web
