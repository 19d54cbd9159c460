// The run the frame benchmarks and the allocation checks measure: level 1 with both knives held from
// the start and a stored goal never reached, so that after about 15 s it goes on at combo 5 with both
// lanes full for as long as it is stepped. Header-only (bench/common builds no library).
#pragma once

#include "app/options.h"

#include <fstream>
#include <string>

namespace bench {

// Frames from the start of the program to combo 5: boot 2 s, the menu, then about 15 s of chopping.
constexpr int kFramesToCombo5 = 60 * 32;

// Writes the script and the stored tuning into the data folder `dir` (which must exist) and returns the
// options of that run. The tuning counts as activated on an earlier launch: the boot screen's fetch
// (no server) fails and applies the stored values.
inline app::Options Combo5RunOptions(const std::string& dir, bool headless) {
  std::ofstream(dir + "/hold.txt")
      << "2.2 tap start\n2.3 press right\n2.3 press left\n";  // after the boot screen
  std::ofstream(dir + "/remote_config.json")
      << R"({"format":1,"values":{"LevelGoal":1000000,"MaxGoal":1000000}})";
  app::Options o;
  o.headless = headless;
  o.dataDir = dir;
  o.scriptFile = dir + "/hold.txt";
  return o;
}

}  // namespace bench
