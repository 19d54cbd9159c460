// twinchop in the browser: the page's arguments (the same options as the desktop's, from the page's query),
// the stored values in localStorage, the browser's devices, the session, and the animation-frame loop.
// The program lives until the tab closes; window.twinchop.state() reads it through twinchop_state(), and
// window.twinchop.stateLog() the file of --state-log through twinchop_state_log().
#include "app/options.h"
#include "app/session.h"
#include "app/web/web_game.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "platform/openal/openal_backend.h"
#include "platform/web/local_storage_files.h"
#include "platform/web/persistent_folder.h"
#include "platform/web/web_platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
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
  explicit WebApp(app::Options options)
      : stateLogFile(options.stateLogFile), files(kDataDir, kStorageKeyPrefix), session(std::move(options)) {}
  std::string stateLogFile;
  platform::web::LocalStorageFiles files;
  app::Session session;
  std::unique_ptr<platform::web::WebGame> game;
  platform::web::WebGameOptions gameOptions;  // the page's own options, for the game once the files are in
};

// The page's one program, kept for the animation-frame loop and the state reads.
std::unique_ptr<WebApp> g_app;

void Fail(const std::string& message) {
  std::fprintf(stderr, "twinchop: %s\n", message.c_str());
  web_fail(message.c_str());
}

// Removes `flag` from `args`; whether it was there.
bool TakeFlag(std::vector<std::string>& args, const char* flag) {
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

// Removes `flag` and its value from `args`; whether it was there. `out` is the value, or 0 when it is not a
// whole number of at most four digits; `text` the value as given.
bool TakeCount(std::vector<std::string>& args, const char* flag, int* out, std::string* text) {
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  *text = it + 1 != args.end() ? *(it + 1) : "";
  const bool digits =
      !text->empty() && text->size() <= 4 &&
      std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  *out = digits ? std::stoi(*text) : 0;
  args.erase(it, it + 1 != args.end() ? it + 2 : it + 1);
  return true;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* twinchop_state() {
  static const std::string kNotRunning = "{}";
  return g_app && g_app->game ? g_app->game->State().c_str() : kNotRunning.c_str();
}

// The file of --state-log with every line written so far (the page reads it from the program's file
// system), or "" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* twinchop_state_log() {
  static std::string path;
  path = g_app ? g_app->stateLogFile : std::string();
  std::fflush(nullptr);  // the log's lines reach the file as they would at exit
  return path.c_str();
}

// The page's back gesture.
extern "C" EMSCRIPTEN_KEEPALIVE void twinchop_back() {
  if (g_app && g_app->game) g_app->game->Back();
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The page's own options: ?fixed=1 (1/60 s a frame, as headless runs play) and ticks=N (that many a frame);
  // the build's ?icon=SIZE and maskable=1 (draw the app icon instead of playing).
  platform::web::WebGameOptions wo;
  wo.fixedStep = TakeFlag(args, "--fixed-step");
  wo.appIconMaskable = TakeFlag(args, "--maskable");
  std::string text;
  if (TakeCount(args, "--ticks-per-frame", &wo.ticksPerFrame, &text) &&
      (wo.ticksPerFrame < 1 || wo.ticksPerFrame > wo.kMostTicksPerFrame || !wo.fixedStep)) {
    Fail("--ticks-per-frame needs --fixed-step and a count from 1 to " +
         std::to_string(wo.kMostTicksPerFrame) + ", not '" + text + "'");
    return 2;
  }
  if (TakeCount(args, "--app-icon", &wo.appIconSize, &text) &&
      (wo.appIconSize < 16 || wo.appIconSize > 1024)) {
    Fail("--app-icon needs a size from 16 to 1024 pixels, not '" + text + "'");
    return 2;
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
  parsed.options.fixedStep = wo.fixedStep;

  g_app = std::make_unique<WebApp>(parsed.options);
  // The SDKs read their files as the session starts: it waits for the folder to be loaded.
  g_app->gameOptions = wo;
  platform::web::LoadPersistentFolder(kDataDir);
  return 0;  // the browser's animation frames go on calling the loop
}

extern "C" EMSCRIPTEN_KEEPALIVE void twinchop_files_loaded(int) {
  if (!g_app || g_app->game) return;
  app::Session::Devices devices;
  devices.platform = std::make_unique<platform::web::WebPlatform>(kDataDir);
  platform::OpenALBackend* openal = nullptr;
  devices.audio = platform::CreateDesktopAudio({}, &openal);
  g_app->gameOptions.audio = openal;
  devices.storage = &g_app->files;
  // One thread: the music and effects are synthesised after the first frame, while the boot screen shows.
  devices.deferSoundBank = true;
  g_app->session.UseDevices(std::move(devices));
  web_expose_audio();

  std::string error;
  if (!g_app->session.Init(&error)) {
    Fail(error);
    return;
  }
  g_app->game = std::make_unique<platform::web::WebGame>(g_app->session, g_app->gameOptions);
  if (!g_app->game->Start(&error)) Fail(error);
}
