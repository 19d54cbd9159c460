// One simulated frame of a real run at combo 5 with both lanes full (both knives held, level 1 with an
// endless goal so the run never finishes), and heap allocations per frame after the start (goal: 0).
// Run: ./build/bench_run
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/session.h"
#include "bench/common/alloc_counter.h"
#include "bench/common/combo5_run.h"
#include "engine/engine.h"
#include "game/scoring/score_manager.h"
#include "game/scoring/speed_helper.h"
#include "game/services/config.h"

namespace {

void BM_RunFrameCombo5(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "twinchop-bench-run").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  app::Session session(bench::Combo5RunOptions(dir, /*headless=*/true));
  std::string error;
  if (!session.Init(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < bench::kFramesToCombo5; ++i) session.Step();
  auto* score = session.engine().activeScene()->container().TryResolve<ScoreManager>();
  state.counters["combo"] = score ? score->Combo() : 0;
  state.counters["speed"] = SpeedHelper::Speed();
  long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    session.Step();
    ++frames;
  }
  const long long made = bench::Allocations() - before;
  state.counters["allocs"] = static_cast<double>(made);  // in all the measured frames together
  state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames ? frames : 1);
  state.counters["objects"] = static_cast<double>(session.engine().activeScene()->ObjectCount());
}
BENCHMARK(BM_RunFrameCombo5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
