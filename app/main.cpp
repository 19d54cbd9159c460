// twinchop: reads the command line, sets up the engine and runs the chosen backend.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "platform/headless/headless_loop.h"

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

  engine::Engine eng(engine::EngineOptions{o.seed});
  platform::HeadlessOptions ho;
  ho.maxFrames = o.frames;
  ho.maxSimSeconds = o.maxSeconds;
  if (!o.headless) engine::Log::Get().Warning("no window backend in this build yet; running headless");
  if (ho.maxFrames < 0 && ho.maxSimSeconds < 0) ho.maxSimSeconds = 60;
  int64_t frames = platform::HeadlessLoop(ho).Run(eng);
  engine::Log::Get().Info("ran " + std::to_string(frames) + " frames");
  return 0;
}
