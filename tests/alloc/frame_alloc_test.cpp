// Heap allocations made by frames once a run is going (the goal is none): the SDK services' per-frame
// pump alone, and a whole headless frame of a level at combo 5 with both lanes full. Counts, not times.
// This program replaces operator new, so it is left out of the sanitizer build.
#include <string>

#include <gtest/gtest.h>

#include "app/services_setup.h"
#include "app/session.h"
#include "bench/common/alloc_counter.h"
#include "bench/common/combo5_run.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "game/flow/run_log.h"
#include "game/scoring/score_manager.h"
#include "sdk/dispatch/clock.h"
#include "tests/game/support/temp_dir.h"

namespace {

// Allocations made, on any thread, while `frames` frames run.
template <class Frame>
long long AllocationsOver(int frames, Frame&& frame) {
  const long long before = bench::Allocations();
  for (int i = 0; i < frames; ++i) frame();
  return bench::Allocations() - before;
}

TEST(FrameAllocations, TheServicesPumpAllocatesNothingPerFrame) {
  // The simulated clock steps three SDK workers before every frame, then the hand-off drains.
  TempDir dir;
  engine::RecordingPlatform platform{dir.path};
  RunLog log;
  std::unique_ptr<app::Services> services;  // after the engine, as in the program
  engine::Engine eng;
  eng.container().BindInstance<engine::PlatformServices>(&platform);
  eng.container().BindInstance<RunLog>(&log);
  log.SetClock(&eng.time().time, &eng.time().frameCount);
  app::Options o;
  o.headless = true;
  std::string error;
  services = app::SetupServices(eng, o, dir.path, &error);
  ASSERT_NE(services, nullptr) << error;
  eng.RegisterScene("Empty", [](engine::Scene&) {});
  eng.LoadScene("Empty");
  for (int i = 0; i < 60; ++i) eng.Tick(1.0f / 60);
  const double before = services->clock().Now();
  EXPECT_EQ(AllocationsOver(600, [&] { eng.Tick(1.0f / 60); }), 0);
  EXPECT_NEAR(services->clock().Now() - before, 10.0, 0.05) << "the pump moved the services' clock";
}

TEST(FrameAllocations, AFrameOfALevelAtComboFiveAllocatesNothing) {
  // Both knives held from the start of level 1, with a stored goal that is never reached.
  TempDir dir;
  app::Session session(bench::Combo5RunOptions(dir.path, /*headless=*/true));
  std::string error;
  ASSERT_TRUE(session.Init(&error)) << error;
  // The headless device records buzzes for tests to read; that record's growth (a doubling now and
  // then, up to its cap) is the recorder's, not the frame's, so it is reserved here.
  auto* device = dynamic_cast<engine::RecordingPlatform*>(session.engine().container().Resolve<engine::PlatformServices>());
  ASSERT_NE(device, nullptr);
  device->vibrations.reserve(1 << 16);
  for (int i = 0; i < bench::kFramesToCombo5; ++i) ASSERT_TRUE(session.Step());
  auto* score = session.engine().activeScene()->container().TryResolve<ScoreManager>();
  ASSERT_NE(score, nullptr) << "the level is under way";
  ASSERT_EQ(score->Combo(), 5);
  const size_t buzzes = device->vibrations.size();
  EXPECT_EQ(AllocationsOver(600, [&] { session.Step(); }), 0);
  EXPECT_GT(device->vibrations.size(), buzzes) << "the knives were chopping while counted";
  EXPECT_EQ(score->Combo(), 5);
}

}  // namespace
