// The run report (--report FILE): the program's account of a run, in a JSON shape other tools can rely
// on. Keys keep their meaning; more may be added.
#pragma once

#include "app/run_figures.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RunLog;

namespace app {

struct ReportProgress {
  int32_t level = 0;
  int32_t bestScore = 0;
  int32_t money = 0;
  std::vector<std::string> unlocked;
  std::map<std::string, std::string> selected;
  std::map<std::string, int32_t> settings;
};

// What an attempt left behind at its end (when its scene went), for soak checks.
struct AttemptFigures {
  bool present = false;  // false: the attempt had not ended when the run stopped
  LiveFigures live;
  MemoryFigures memory;
  // The session's time line grows with the run by design: what it fills, and what it holds reserved.
  int64_t runLogBytes = 0;
  int64_t runLogReservedBytes = 0;
};

struct ReportInput {
  uint64_t seed = 0;
  int64_t frames = 0;
  double simSeconds = 0;
  const RunLog* log = nullptr;
  const ReportProgress* progress = nullptr;  // null: no "progress" key
  // Per attempt, in order: "live_objects" and "pooled"; with `memory` also "heap_bytes", "rss_bytes",
  // "run_log_bytes" and "run_log_reserved_bytes", which differ between runs and builds.
  const std::vector<AttemptFigures>* figures = nullptr;
  bool memory = false;
};

std::string BuildReport(const ReportInput& in);
// Writes through a temp file and a rename, so a reader never sees half a report.
bool WriteReport(const std::string& path, const std::string& text, std::string* error);

}  // namespace app
