// The command line of twinchop. Parsing never touches stored data: a bad option ends the program with one
// line naming it and exit status 2 before anything is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  uint64_t seed = 1;
  std::string dataDir;  // empty: the platform's default folder
  int64_t frames = -1;  // headless: stop after this many frames
  double maxSeconds = -1;  // headless: stop after this much simulated time
  std::string logFile;
  bool bot = false;         // the autoplayer plays
  std::string scriptFile;   // timed presses and releases
  std::string reportFile;   // the run report (JSON)
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace app
