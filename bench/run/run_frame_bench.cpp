// One simulated frame of a real run at combo 5 with both lanes full (both knives held, level 1 with an
// endless goal so the run never finishes), and heap allocations per frame after the start (goal: 0).
// Besides Google Benchmark's mean per repetition it times every frame on its own and gives the median
// and the 99th percentile over all of them (goals: 16 us and 30 us), and the objects the frame walks.
// Run: ./build-bench/bench_run   (pin it: taskset -c N ./build-bench/bench_run)
#include "app/run_figures.h"
#include "app/session.h"
#include "engine/engine.h"
#include "game/core/config.h"
#include "game/level/speed_helper.h"
#include "game/scoring/score_manager.h"

#include "bench/common/alloc_counter.h"
#include "bench/common/combo5_run.h"
#include "bench/common/goal.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Each call's figures, for the goal lines after the last one. Google Benchmark's repetitions are its
// calls with the most frames (the shorter ones before them only size a repetition).
struct Call {
  double median, p99;
  long long allocations, frames;
};
std::vector<Call> g_calls;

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
  std::vector<float> times;  // microseconds per frame, reserved so that timing allocates nothing
  times.reserve(static_cast<size_t>(1) << 22);
  long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    session.Step();
    const auto t1 = std::chrono::steady_clock::now();
    if (times.size() < times.capacity())
      times.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
    ++frames;
  }
  const long long made = bench::Allocations() - before;
  state.counters["allocs"] = static_cast<double>(made);  // in all the measured frames together
  state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames ? frames : 1);
  engine::Scene& scene = *session.engine().activeScene();
  const app::LiveFigures live = app::CountLive(session.engine(), &scene);
  int64_t active = 0;
  for (const auto& o : scene.objects()) active += o->activeInHierarchy() ? 1 : 0;
  for (const auto& o : session.engine().projectScene().objects()) active += o->activeInHierarchy() ? 1 : 0;
  state.counters["objects"] = static_cast<double>(live.liveObjects);  // live in the project and play scenes
  state.counters["active"] = static_cast<double>(active);             // of them, active in hierarchy
  state.counters["pooled"] = static_cast<double>(live.pooled);        // copies kept by the lanes' pools
  state.counters["components"] = static_cast<double>(scene.ComponentCount());
  state.counters["listed"] = static_cast<double>(scene.ListedComponentCount());  // on active objects
  state.counters["walk_update"] = static_cast<double>(scene.HookedComponentCount(engine::kUpdateHook));
  state.counters["walk_late"] = static_cast<double>(scene.HookedComponentCount(engine::kLateUpdateHook));
  state.counters["walk_fixed"] = static_cast<double>(scene.HookedComponentCount(engine::kFixedUpdateHook));
  state.counters["walk_anim"] = static_cast<double>(scene.HookedComponentCount(engine::kAnimationUpdateHook));
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    if (times.size() >= 1000) {
      std::printf("per frame: median %.2f us, p99 %.2f us, %zu frames\n", median, p99, times.size());
      g_calls.push_back({median, p99, made, frames});
    }
  }
}
BENCHMARK(BM_RunFrameCombo5)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  long long most = 0;
  for (const Call& c : g_calls) most = std::max(most, c.frames);
  std::vector<double> medians, p99s;
  long long allocations = 0, frames = 0;
  for (const Call& c : g_calls)
    if (c.frames == most) {
      medians.push_back(c.median);
      p99s.push_back(c.p99);
      allocations += c.allocations;
      frames += c.frames;
    }
  if (frames == 0) return 0;
  // Over the repetitions: the median of their per-frame medians and of their 99th percentiles.
  bench::PrintGoalAtMost("headless frame at combo 5, per-frame median", Median(medians), "us", 16);
  bench::PrintGoalAtMost("headless frame at combo 5, per-frame p99", Median(p99s), "us", 30);
  bench::PrintGoalAtMost("headless run at combo 5, heap allocations per frame",
                         static_cast<double>(allocations) / static_cast<double>(frames), "", 0);
  return 0;
}
