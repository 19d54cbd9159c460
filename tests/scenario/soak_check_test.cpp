// soak_check on small reports: figures that settle after the warm-up pass, a figure that keeps growing
// fails naming it, and a report without the memory figures is bad input.
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A report of `n` attempts whose heap is `heap(i)` bytes at the end of attempt i (from 0).
template <class Heap>
std::string Report(int n, Heap heap) {
  nlohmann::json attempts = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    attempts.push_back({{"level", i + 1},
                        {"result", "win"},
                        {"live_objects", i < 3 ? 600 + 50 * i : 700},
                        {"pooled", 152},
                        {"heap_bytes", heap(i) + 4000000},
                        {"rss_bytes", 16000000 + 1000 * (i % 3)},
                        {"run_log_bytes", 4000 * i},
                        {"run_log_reserved_bytes", 4000000}});
  return nlohmann::json({{"attempts", attempts}}).dump();
}

struct Checked {
  int status;
  std::string out;
};

Checked Check(const std::string& report, const std::vector<std::string>& args = {"--warmup", "4"}) {
  TempDir dir;
  std::ofstream(dir.File("report.json")) << report;
  std::vector<std::string> argv = {TWINCHOP_SOAK_CHECK, dir.File("report.json")};
  argv.insert(argv.end(), args.begin(), args.end());
  testsupport::ProgramOptions options;
  options.mergeOutput = true;
  const testsupport::ProgramOutcome o = testsupport::RunProgram(argv, options);
  EXPECT_FALSE(o.timedOut) << o.Describe();
  return {o.status, o.out};
}

TEST(SoakCheck, SettledFiguresPassGrowingOnesFailAndMissingOnesAreBadInput) {
  // The heap grows during the warm-up, then stays put but for noise below the tolerance.
  const Checked flat = Check(Report(20, [](int i) { return i < 4 ? 100000 * i : 400000 + 1000 * (i % 2); }));
  EXPECT_EQ(flat.status, 0) << flat.out;
  EXPECT_NE(flat.out.find("soak_check: flat: 20 attempts"), std::string::npos) << flat.out;

  // 40 KiB more each attempt: past the 256 KiB tolerance within the later half.
  const Checked leak = Check(Report(20, [](int i) { return 40960 * i; }));
  EXPECT_EQ(leak.status, 1) << leak.out;
  EXPECT_NE(leak.out.find("GROWING: heap in use"), std::string::npos) << leak.out;
  EXPECT_EQ(leak.out.find("GROWING: live objects"), std::string::npos) << leak.out;

  // The same growth with a tolerance that allows it.
  EXPECT_EQ(
      Check(Report(20, [](int i) { return 40960 * i; }), {"--warmup", "4", "--heap-tolerance", "1000000"})
          .status,
      0);

  // Too few attempts for the asked minimum, a report without memory figures, not a report at all.
  EXPECT_EQ(Check(Report(20, [](int) { return 0; }), {"--warmup", "4", "--min-attempts", "300"}).status, 2);
  nlohmann::json bare = nlohmann::json::parse(Report(20, [](int) { return 0; }));
  for (auto& a : bare["attempts"]) a.erase("heap_bytes");
  const Checked missing = Check(bare.dump());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.out.find("--report-memory"), std::string::npos) << missing.out;
  EXPECT_EQ(Check("{\"seed\":1}").status, 2);
}

}  // namespace
