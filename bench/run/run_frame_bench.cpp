// One simulated frame of a real run at combo 5 with both lanes full (both knives held, level 1 with an
// endless goal so the run never finishes), and heap allocations per frame after the start (goal: 0).
// Run: ./build/bench_run
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "app/session.h"
#include "bench/common/alloc_counter.h"
#include "engine/engine.h"
#include "game/scoring/score_manager.h"
#include "game/scoring/speed_helper.h"
#include "game/services/config.h"

namespace {

void BM_RunFrameCombo5(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "twinchop-bench-run").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/hold.txt") << "2.2 tap start\n2.3 press right\n2.3 press left\n";  // after the boot screen
  // Tuning activated on an earlier launch: a goal never reached, so the run goes on. The boot screen's
  // fetch (no server) ends in failure and applies these stored values.
  std::ofstream(dir + "/remote_config.json")
      << R"({"format":1,"values":{"LevelGoal":1000000,"MaxGoal":1000000}})";
  app::Options o;
  o.headless = true;
  o.dataDir = dir;
  o.scriptFile = dir + "/hold.txt";
  app::Session session(o);
  std::string error;
  if (!session.Init(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 60 * 32; ++i) session.Step();  // boot 2 s, then combo 5 after about 15 s
  auto* score = session.engine().activeScene()->container().TryResolve<ScoreManager>();
  state.counters["combo"] = score ? score->Combo() : 0;
  state.counters["speed"] = SpeedHelper::Speed();
  long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    session.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["objects"] = static_cast<double>(session.engine().activeScene()->ObjectCount());
}
BENCHMARK(BM_RunFrameCombo5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
