// twinchop: reads the command line, sets up the session and runs the chosen backend.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "engine/core/log.h"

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
  app::Session session(o);
  std::string error;
  if (!session.Init(&error)) {
    std::fprintf(stderr, "twinchop: %s\n", error.c_str());
    return 2;
  }
  if (!o.headless) engine::Log::Get().Warning("no window backend in this build yet; running headless");
  session.RunHeadless();
  if (!session.Finish(&error)) {
    std::fprintf(stderr, "twinchop: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
