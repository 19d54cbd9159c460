// twinchop: reads the command line, sets up the session and runs the chosen backend: the window (SDL2 and
// OpenGL ES 3) when this build has it and --headless is not given, else the headless loop.
#include "app/options.h"
#include "app/session.h"
#include "app/stop_signals.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/save_journal.h"
#include "engine/render/camera.h"
#include "game/screens/picture_source.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#if TWINCHOP_HAVE_SDL
#include "platform/sdl/windowed_loop.h"
#endif

namespace {

#if TWINCHOP_HAVE_SDL
// The developer panel's picture export in the window: the renderer draws the main camera's view off
// screen while the window is open.
class WindowPictureSource final : public PictureSource {
 public:
  gles::Renderer* renderer = nullptr;
  engine::Engine* engine = nullptr;
  bool Capture(const engine::Camera& camera, Picture& out, std::string* error) override {
    if (!renderer || !engine) {
      *error = "the window is not open";
      return false;
    }
    if (!camera.isMain) {
      *error = "only the main camera's view can be drawn";
      return false;
    }
    out.width = engine->input().width();  // the window's drawable size
    out.height = engine->input().height();
    return renderer->CaptureScene(*engine, out.width, out.height, &out.rgba, error);
  }
};

// Sets up the session (Init) while the window opens, then plays in it. Attempts follow one another until
// the window closes or --frames / --max-seconds say stop. `initFailed` tells a failed Init (nothing was
// played) from a failed window.
bool RunWindowed(app::Session& session, const app::Options& o, WindowPictureSource& pictures,
                 std::string* error, bool* initFailed) {
  platform::sdl::WindowedOptions wo;
  wo.window.width = o.windowWidth;
  wo.window.height = o.windowHeight;
  wo.screenshotFile = o.screenshotFile;
  wo.frames = o.frames;
  wo.fixedStep = !o.screenshotFile.empty();
  wo.drawOnlyScreenshot = !o.screenshotFile.empty();
  platform::sdl::WindowedHooks hooks;
  hooks.step = [&](float seconds) {
    if (!session.Step(seconds)) return false;  // the asked-for attempts are played
    return o.maxSeconds < 0 || session.engine().time().time < o.maxSeconds - 1e-9;
  };
  hooks.save = [&] { session.EnterBackground(); };
  hooks.renderer = [&pictures](gles::Renderer* r) { pictures.renderer = r; };
  hooks.stop = [] { return app::StopRequested(); };  // a stop signal closes as the close button does
  const platform::sdl::SetUp setUp = [&](std::string* e) -> engine::Engine* {
    if (!session.Init(e)) return nullptr;
    // Bound before the play scene is made; Finish unloads the scenes first.
    session.engine().container().BindInstance<PictureSource>(&pictures);
    pictures.engine = &session.engine();
    return &session.engine();
  };
  return platform::sdl::RunWindowedAfter(setUp, wo, hooks, error, nullptr, initFailed);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "twinchop: %s\n", parsed.error.c_str());
    return 2;
  }
  const app::Options& o = parsed.options;
  if (o.help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (!o.logFile.empty() && !engine::Log::Get().OpenFile(o.logFile)) {
    std::fprintf(stderr, "twinchop: cannot open log file '%s'\n", o.logFile.c_str());
    return 2;
  }
  // Before the window backend starts: it leaves handlers already set alone.
  app::InstallStopSignals();
  // Crash tests ask for a journal of every save (see JournalingFileOps); it outlives the session.
  const std::unique_ptr<engine::FileOps> saveJournal = engine::JournalingFileOps::FromEnvironment();
  app::Session session(o);
  if (saveJournal) {
    app::Session::Devices devices;
    devices.storage = saveJournal.get();
    session.UseDevices(std::move(devices));
  }
  std::string error;
#if TWINCHOP_HAVE_SDL
  const bool initHere = o.headless;  // the window's start sets the session up while the window opens
#else
  const bool initHere = true;
#endif
  if (initHere && !session.Init(&error)) {
    std::fprintf(stderr, "twinchop: %s\n", error.c_str());
    return 2;
  }
#if TWINCHOP_HAVE_SDL
  WindowPictureSource pictures;  // outlives Finish, which unloads the scenes that hold it
#endif
  int status = 0;
  if (o.headless) {
    session.RunHeadless();
  } else {
#if TWINCHOP_HAVE_SDL
    bool initFailed = false;
    if (!RunWindowed(session, o, pictures, &error, &initFailed)) {
      std::fprintf(stderr, "twinchop: %s\n", error.c_str());
      if (initFailed) return 2;
      status = 1;  // what was played is still saved and reported below
    }
#else
    if (!o.screenshotFile.empty()) {
      std::fprintf(stderr, "twinchop: --screenshot needs a build with the window backend\n");
      return 2;
    }
    engine::Log::Get().Warning("no window backend in this build; running headless");
    session.RunHeadless();
#endif
  }
  if (!session.Finish(&error)) {
    std::fprintf(stderr, "twinchop: %s\n", error.c_str());
    return 1;
  }
  return status;
}
