// The run report (--report FILE): the program's account of a run, in a JSON shape other tools can rely
// on. Keys keep their meaning; more may be added.
#pragma once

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

struct ReportInput {
  uint64_t seed = 0;
  int64_t frames = 0;
  double simSeconds = 0;
  const RunLog* log = nullptr;
  const ReportProgress* progress = nullptr;  // null: no "progress" key
};

std::string BuildReport(const ReportInput& in);
// Writes through a temp file and a rename, so a reader never sees half a report.
bool WriteReport(const std::string& path, const std::string& text, std::string* error);

}  // namespace app
