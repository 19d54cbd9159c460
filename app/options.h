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
  // Every frame 1/60 s whatever the clock says, and the SDKs on the simulated clock as headless runs
  // have them: the page's ?fixed=1 (the browser's program sets it; it is no command-line option).
  bool fixedStep = false;
  bool help = false;
  uint64_t seed = 1;
  std::string dataDir;     // empty: the platform's default folder
  int64_t frames = -1;     // headless: stop after this many frames
  double maxSeconds = -1;  // headless: stop after this much simulated time
  std::string logFile;
  bool bot = false;             // the autoplayer plays
  bool monkey = false;          // ... at random (implies bot)
  int levels = 0;               // level attempts to play (0: one headless, endless in the window)
  bool developerTools = false;  // the developer panel, frame-time overlay and touch test panel
  std::string scriptFile;       // timed presses and releases
  std::string reportFile;       // the run report (JSON)
  std::string screenshotFile;   // window: the frame after --frames N, as a PNG
  int windowWidth = 540;        // window: its size in window coordinates (portrait 9:16 by default)
  int windowHeight = 960;
  std::string remoteConfigUrl;  // the tuning document (http or https); empty: no fetch can succeed
  std::string adsSettings;      // the test-ads SDK's settings, already checked ("fill=1,viewer=watch")
  bool adScreen = false;  // headless: ads on the game's test-ad screen, as the window and page show them
  // Replays and soaks.
  std::string stateLogFile;   // one JSON line of named state values per tick
  int64_t stopAtTick = -1;    // >= 1: after this tick the app goes to the background (saves) and ends
  double scriptOffset = 0;    // the script's clock runs this many seconds ahead: a continued run's rest
  std::string today;          // the device's calendar day "yyyyMMdd" (rating check); empty: the system's
  bool reportMemory = false;  // each attempt in the report also gives the process's heap and resident memory
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace app
