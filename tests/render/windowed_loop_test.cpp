// The desktop main loop in process: it plays the asked-for frames and writes the screenshot; going to the
// background saves, lets go of every finger and stops the game until it comes back; a device reset
// rebuilds the renderer and the picture is still right; SDL's video start, which may fork, comes before the
// set-up's thread.
#include "platform/sdl/windowed_loop.h"

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "game/view/game_view.h"

#include "tests/render/render_support.h"
#include "tests/support/temp_dir.h"
#include <SDL2/SDL.h>
#include <glm/gtc/quaternion.hpp>

#include <atomic>
#include <memory>
#include <thread>

namespace {

const glm::vec4 kFog{0.9f, 0.3f, 0.2f, 1.0f};

void BuildScene(engine::Scene& s) {
  engine::GameObject& t = s.CreateObject("Theme");
  t.AddComponent<engine::RenderSettings>().fogColor = kFog;
  t.AddComponent<engine::LineRenderer>().colorGradient =
      engine::Gradient({{kFog, 0.0f}, {glm::vec4(1.0f), 1.0f}});
  engine::GameObject& c = s.CreateObject("MainCamera");
  c.position({0, 3.4f, -3.6f});
  c.rotation(glm::quat(glm::radians(glm::vec3(28, 0, 0))));
  c.AddComponent<engine::Camera>();
}

void Push(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

std::atomic<int> gStepsWhenTimerFired{-1};
std::atomic<int> gSteps{0};

Uint32 ComeBack(Uint32, void*) {
  gStepsWhenTimerFired = gSteps.load();
  Push(SDL_APP_DIDENTERFOREGROUND);
  return 0;
}

class WindowedLoopTest : public render_test::DisplayTest {};

}  // namespace

TEST_F(WindowedLoopTest, BackgroundPausesAndSavesAResetRebuildsAndTheShotIsWritten) {
  engine::Engine eng;
  eng.container().BindNew<engine::SceneView>(std::make_unique<GameView>());  // as the game's session binds it
  eng.RegisterScene("Test", BuildScene);
  eng.LoadScene("Test");
  TempDir dir;
  platform::sdl::WindowedOptions o;
  o.window.width = 200;
  o.window.height = 360;
  o.frames = 8;
  o.fixedStep = true;
  o.screenshotFile = dir.File("shot.png");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();

  int saves = 0, stepsAtSave = -1;
  double draws = 0;
  platform::sdl::WindowedHooks hooks;
  hooks.step = [&](float seconds) {
    EXPECT_FLOAT_EQ(seconds, 1.0f / 60.0f);
    eng.Tick(seconds);
    const int step = ++gSteps;
    if (step == 2) {
      eng.input().PointerDown({5, 1}, engine::PointerButton::Left, {50, 50});  // a finger is down
      Push(SDL_APP_WILLENTERBACKGROUND);
      SDL_AddTimer(200, ComeBack, nullptr);
    }
    if (step == 4) Push(SDL_RENDER_DEVICE_RESET);
    return true;
  };
  hooks.save = [&] {
    ++saves;
    stepsAtSave = gSteps.load();
  };
  hooks.frameDrawn = [&](const gles::FrameStats& stats, double) {
    ++draws;
    EXPECT_GT(stats.drawCalls, 0);
  };
  std::string error;
  platform::sdl::WindowedResult result;
  ASSERT_TRUE(platform::sdl::RunWindowed(eng, o, hooks, &error, &result)) << error;
  SDL_QuitSubSystem(SDL_INIT_TIMER);

  EXPECT_EQ(result.frames, 8);
  EXPECT_EQ(draws, 8);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(stepsAtSave, 2);
  EXPECT_EQ(gStepsWhenTimerFired.load(), 2) << "no frame ran while in the background";
  EXPECT_EQ(eng.input().HeldPointerCount(), 0) << "the finger was let go";
  EXPECT_TRUE(result.contextRebuilt);
  EXPECT_EQ(eng.input().width(), 200);

  render_test::Picture p;
  ASSERT_TRUE(render_test::LoadPng(o.screenshotFile, &p));
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 360);
  EXPECT_TRUE(render_test::Near(p.At(100, 1), {230, 77, 51}, 3)) << "drawn after the rebuild, not black";
}

TEST_F(WindowedLoopTest, AScreenshotThatCannotBeWrittenIsAnError) {
  engine::Engine eng;
  eng.RegisterScene("Test", BuildScene);
  eng.LoadScene("Test");
  platform::sdl::WindowedOptions o;
  o.window.width = 120;
  o.window.height = 200;
  o.frames = 2;
  o.fixedStep = true;
  o.screenshotFile = "/nonexistent-folder/shot.png";
  platform::sdl::WindowedHooks hooks;
  hooks.step = [&](float seconds) {
    eng.Tick(seconds);
    return true;
  };
  std::string error;
  EXPECT_FALSE(platform::sdl::RunWindowed(eng, o, hooks, &error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

// The set-up runs off the main thread while the window opens; the engine it makes is the one played, and a
// set-up that fails ends the loop with its own error before any frame.
TEST_F(WindowedLoopTest, TheSetUpRunsBesideTheWindowAndItsFailureIsItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
  // Two windows opened and closed in this process: under load the leak checker's own walk of the threads
  // at exit crashed once ("Tracer caught signal 11"; a fault of the checker, not a leak report). The plain
  // build runs this; the sanitizer build still runs the game's window as a program of its own.
  GTEST_SKIP() << "in-process windows twice over: run in the plain build";
#endif
  platform::sdl::WindowedOptions o;
  o.window.width = 120;
  o.window.height = 200;
  o.frames = 3;
  o.fixedStep = true;
  int steps = 0;
  platform::sdl::WindowedHooks hooks;
  std::unique_ptr<engine::Engine> eng;
  hooks.step = [&](float seconds) {
    eng->Tick(seconds);
    ++steps;
    return true;
  };
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id setUpThread;
  std::string error;
  bool failed = true;
  const platform::sdl::SetUp makes = [&](std::string*) {
    setUpThread = std::this_thread::get_id();
    eng = std::make_unique<engine::Engine>();
    eng->RegisterScene("Test", BuildScene);
    eng->LoadScene("Test");
    return eng.get();
  };
  ASSERT_TRUE(platform::sdl::RunWindowedAfter(makes, o, hooks, &error, nullptr, &failed)) << error;
  EXPECT_FALSE(failed);
  EXPECT_NE(setUpThread, caller);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(eng->input().width(), 120) << "the loop drove the engine the set-up made";

  steps = 0;
  const platform::sdl::SetUp fails = [](std::string* e) -> engine::Engine* {
    *e = "cannot use data folder 'x'";
    return nullptr;
  };
  EXPECT_FALSE(platform::sdl::RunWindowedAfter(fails, o, hooks, &error, nullptr, &failed));
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, "cannot use data folder 'x'");
  EXPECT_EQ(steps, 0);
}

// SDL's video start forks a helper when there is no session bus (D-Bus's autolaunch, as under CI's Xvfb),
// so it comes before the set-up's thread starts: the child of a fork made while that thread held an
// allocator lock (the sanitizers' allocator has no fork handlers) waited for ever before its exec, and
// the window's start with it.
TEST_F(WindowedLoopTest, SdlVideoHasStartedWhenTheSetUpBegins) {
  platform::sdl::WindowedOptions o;
  o.window.width = 120;
  o.window.height = 200;
  o.frames = 1;
  o.fixedStep = true;
  std::unique_ptr<engine::Engine> eng;
  platform::sdl::WindowedHooks hooks;
  hooks.step = [&](float seconds) {
    eng->Tick(seconds);
    return true;
  };
  Uint32 videoAtSetUp = 0;
  const platform::sdl::SetUp makes = [&](std::string*) {
    videoAtSetUp = SDL_WasInit(SDL_INIT_VIDEO);
    eng = std::make_unique<engine::Engine>();
    eng->RegisterScene("Test", BuildScene);
    eng->LoadScene("Test");
    return eng.get();
  };
  std::string error;
  ASSERT_TRUE(platform::sdl::RunWindowedAfter(makes, o, hooks, &error)) << error;
  EXPECT_NE(videoAtSetUp, 0u) << "the set-up began before SDL's video had started";
}
