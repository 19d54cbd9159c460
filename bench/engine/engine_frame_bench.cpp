// One engine frame with 300 active objects that carry bodies and volumes, plus heap allocations per frame
// in steady state (the goal is 0). Run: ./build/bench_engine
#include <benchmark/benchmark.h>

#include "bench/common/alloc_counter.h"
#include "engine/engine.h"

namespace {

class Spinner : public engine::ComponentOf<Spinner> {
 public:
  void Update() override { gameObject().RotateLocal({0, 30 * time().deltaTime, 0}); }
};

class Mover : public engine::ComponentOf<Mover> {
 public:
  void FixedUpdate() override {
    auto* rb = gameObject().GetComponent<engine::Rigidbody>();
    rb->MovePosition(gameObject().position() + glm::vec3(0, 0, 8 * time().DeltaTime()));
  }
};

void BuildScene(engine::Scene& s, int objects) {
  // A moving rig with a trigger, like the knives, and rows of kinematic pieces on two lanes.
  engine::GameObject& rig = s.CreateObject("rig");
  rig.AddComponent<engine::Rigidbody>();
  rig.AddComponent<Mover>();
  engine::GameObject& blade = s.CreateObject("blade", &rig);
  auto& bc = blade.AddComponent<engine::BoxCollider>();
  bc.isTrigger = true;
  bc.size = {2, 1, 0.2f};
  for (int i = 0; i < objects; ++i) {
    engine::GameObject& o = s.CreateObject("piece");
    o.position({(i % 2) ? 0.5f : -0.5f, 0.3f, 2.0f + 0.5f * static_cast<float>(i / 2)});
    o.tag("Slice");
    o.AddComponent<engine::Rigidbody>();
    o.AddComponent<engine::BoxCollider>().isTrigger = true;
    o.AddComponent<Spinner>();
  }
}

void BM_EngineFrame300(benchmark::State& state) {
  engine::Engine eng;
  eng.RegisterScene("Bench", [](engine::Scene& s) { BuildScene(s, 300); });
  eng.LoadScene("Bench");
  for (int i = 0; i < 120; ++i) eng.Tick(1.0f / 60);  // warm up: every buffer at its working size
  long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    eng.Tick(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["contacts"] = static_cast<double>(eng.physics().ActiveContactCount());
}
BENCHMARK(BM_EngineFrame300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
