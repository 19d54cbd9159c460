// twinchop in the browser: the page's arguments (the same options as the desktop's, from the page's query),
// the stored values in localStorage, the browser's devices, the session, and the animation-frame loop.
// The program lives until the tab closes; window.twinchop.state() reads it through twinchop_state().
#include "app/options.h"
#include "app/session.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "platform/openal/openal_backend.h"
#include "platform/web/local_storage_files.h"
#include "platform/web/persistent_folder.h"
#include "platform/web/web_game.h"
#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stored values go to localStorage; the SDKs' files in this folder to IndexedDB.
constexpr const char* kDataDir = "/twinchop";
constexpr const char* kStorageKeyPrefix = "twinchop.";

// The JavaScript in EM_JS is left as written (the formatter would split its === and !==).
// clang-format off
EM_JS(void, web_fail, (const char* message), {
  if (typeof Module.onGameError === 'function') Module.onGameError(UTF8ToString(message));
});
// clang-format on

// Emscripten's OpenAL makes the page's AudioContext; the page resumes it after a gesture.
// clang-format off
EM_JS(void, web_expose_audio, (), {
  Module.audioContext = function() {
    return typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx : null;
  };
});
// clang-format on

struct WebApp {
  explicit WebApp(app::Options options) : files(kDataDir, kStorageKeyPrefix), session(std::move(options)) {}
  platform::web::LocalStorageFiles files;
  app::Session session;
  std::unique_ptr<platform::web::WebGame> game;
  bool fixedStep = false;  // the page's ?fixed=1
};

// The page's one program, kept for the animation-frame loop and the state reads.
std::unique_ptr<WebApp> g_app;

void Fail(const std::string& message) {
  std::fprintf(stderr, "twinchop: %s\n", message.c_str());
  web_fail(message.c_str());
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinchop_state() {
  static const std::string kNotRunning = "{}";
  return g_app && g_app->game ? g_app->game->State().c_str() : kNotRunning.c_str();
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The page's own option (?fixed=1): 1/60 s a frame, as headless runs play.
  bool fixedStep = false;
  if (auto it = std::find(args.begin(), args.end(), "--fixed-step"); it != args.end()) {
    fixedStep = true;
    args.erase(it);
  }
  args.insert(args.begin(), {"--data-dir", kDataDir});
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    Fail(parsed.error);
    return 2;
  }
  if (parsed.options.headless) {
    Fail("--headless is for the desktop program");
    return 2;
  }

  g_app = std::make_unique<WebApp>(parsed.options);
  // The SDKs read their files as the session starts: it waits for the folder to be loaded.
  g_app->fixedStep = fixedStep;
  platform::web::LoadPersistentFolder(kDataDir);
  return 0;  // the browser's animation frames go on calling the loop
}

extern "C" EMSCRIPTEN_KEEPALIVE void twinchop_files_loaded(int) {
  if (!g_app || g_app->game) return;
  app::Session::Devices devices;
  devices.platform = std::make_unique<platform::web::WebPlatform>(kDataDir);
  devices.audio = platform::CreateDesktopAudio({}, nullptr);
  devices.storage = &g_app->files;
  g_app->session.UseDevices(std::move(devices));
  web_expose_audio();

  std::string error;
  if (!g_app->session.Init(&error)) {
    Fail(error);
    return;
  }
  platform::web::WebGameOptions wo;
  wo.fixedStep = g_app->fixedStep;
  g_app->game = std::make_unique<platform::web::WebGame>(g_app->session, wo);
  if (!g_app->game->Start(&error)) Fail(error);
}
