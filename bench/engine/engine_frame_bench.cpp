// One engine frame over a scene shaped like a run: two knives (a kinematic rig each, its blade a trigger
// one level down) moving along two lanes of fruit, each fruit a parent with two pieces that carry a body
// and a trigger volume (depth 2, as in the game), a few of them turning; the blades' depth keeps tens of
// contacts open, as chopping does. Timed for 100 to 3200 bodies, with how the cost grows (Google
// Benchmark's fit) and heap allocations per frame in steady state (the goal is 0). The goal line: the frame
// at 3200 bodies over the frame at 100 no more than 32 times, the bodies' ratio (no worse than linear).
//   Run: ./build-bench/bench_engine   (pin it: taskset -c N ./build-bench/bench_engine)
#include "engine/engine.h"

#include "bench/common/alloc_counter.h"
#include "bench/common/goal.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr float kLaneX = 0.6f;       // lanes at -kLaneX and +kLaneX
constexpr float kFruitGap = 0.8f;    // along z, per lane
constexpr float kBladeDepth = 8.0f;  // a blade spans about ten fruit: twenty pieces, so tens of contacts
constexpr float kSpeed = 8.0f;       // units per second, the game's at combo 5

// Turns about its own x axis: its bounds change every frame but never reach its neighbours.
class Spinner : public engine::ComponentOf<Spinner> {
 public:
  void Update() override { gameObject().RotateLocal({30 * time().deltaTime, 0, 0}); }
};

// Moves its rig along z and back to the start after the last fruit, so a long run keeps chopping.
class Mover : public engine::ComponentOf<Mover> {
 public:
  float end = 0;
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<engine::Rigidbody>();
    glm::vec3 p = gameObject().position() + glm::vec3(0, 0, kSpeed * time().DeltaTime());
    if (p.z > end) p.z = 0;
    rb->MovePosition(p);
  }
};

void BuildScene(engine::Scene& s, int bodies) {
  const int fruitPerLane = bodies / 4;  // two pieces a fruit, two lanes
  for (int lane = 0; lane < 2; ++lane) {
    const float x = lane ? kLaneX : -kLaneX;
    engine::GameObject& rig = s.CreateObject("rig");
    rig.position({x, 0.5f, 0});
    rig.AddComponent<engine::Rigidbody>();
    rig.AddComponent<Mover>().end = kFruitGap * static_cast<float>(fruitPerLane);
    engine::GameObject& blade = s.CreateObject("blade", &rig);
    auto& bc = blade.AddComponent<engine::BoxCollider>();
    bc.isTrigger = true;
    bc.size = {0.5f, 1, kBladeDepth};
    for (int i = 0; i < fruitPerLane; ++i) {
      engine::GameObject& fruit = s.CreateObject("fruit");
      fruit.position({x, 0.3f, 2.0f + kFruitGap * static_cast<float>(i)});
      for (int side = 0; side < 2; ++side) {
        engine::GameObject& piece = s.CreateObject("piece", &fruit);
        piece.localPosition({side ? 0.12f : -0.12f, 0, 0});
        piece.tag("Slice");
        piece.AddComponent<engine::Rigidbody>();
        auto& box = piece.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.2f, 0.4f, 0.4f};
        if (i % 10 == 0) piece.AddComponent<Spinner>();
      }
    }
  }
}

void BM_EngineFrame(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  engine::Engine eng;
  eng.RegisterScene("Bench", [bodies](engine::Scene& s) { BuildScene(s, bodies); });
  eng.LoadScene("Bench");
  for (int i = 0; i < 120; ++i) eng.Tick(1.0f / 60);  // warm up: every buffer at its working size
  long long before = bench::Allocations();
  int64_t frames = 0;
  size_t contacts = 0;
  for (auto _ : state) {
    eng.Tick(1.0f / 60);
    contacts += eng.physics().ActiveContactCount();
    ++frames;
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.SetComplexityN(bodies);
  state.counters["bodies"] = bodies;
  state.counters["contacts"] = static_cast<double>(contacts) / n;  // open at once, mean over the frames
  state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) / n;
}
BENCHMARK(BM_EngineFrame)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

constexpr int kFewest = 100, kMost = 3200;

// Prints as the console does and keeps each repetition's time per frame by body count.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<int, std::vector<double>> perFrame;  // bodies -> real time per iteration, one per repetition
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.complexity_n > 0)
        perFrame[static_cast<int>(r.complexity_n)].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(int bodies) {
    std::vector<double> v = perFrame[bodies];
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double fewest = reporter.Median(kFewest), most = reporter.Median(kMost);
  if (fewest > 0 && most > 0) {
    std::printf("engine frame: %.1f us at %d bodies, %.1f us at %d\n", fewest, kFewest, most, kMost);
    bench::PrintGoalAtMost("engine frame growth from 100 to 3200 bodies (32x the bodies)", most / fewest, "x",
                           static_cast<double>(kMost) / kFewest);
  }
  return 0;
}
