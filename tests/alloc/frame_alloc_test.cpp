// Heap allocations made by frames once a run is going (the goal is none): the SDK services' per-frame
// pump alone, and a whole headless frame of a level at combo 5 with both lanes full. Counts, not times.
// This program replaces operator new, so it is left out of the sanitizer build.
#include "app/services_setup.h"
#include "app/session.h"
#include "engine/engine.h"
#include "engine/platform/platform_services.h"
#include "engine/prefs/preference_store.h"
#include "game/core/run_log.h"
#include "game/scoring/score_manager.h"
#include "sdk/dispatch/clock.h"

#include "bench/common/combo5_run.h"
#include "tests/alloc/alloc_count.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Allocations made, on any thread, while `frames` frames run.
template <class Frame>
long long AllocationsOver(int frames, Frame&& frame) {
  const long long before = alloc_test::Allocations();
  for (int i = 0; i < frames; ++i) frame();
  return alloc_test::Allocations() - before;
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
  auto* device = dynamic_cast<engine::RecordingPlatform*>(
      session.engine().container().Resolve<engine::PlatformServices>());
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

// Real file operations whose creation of a file waits for a go: the store's writer is held inside a save
// while the frames count, so what is counted is the main thread's snapshot alone.
class GatedFileOps final : public engine::FileOps {
 public:
  std::atomic<bool> open{false};
  std::atomic<int> waiting{0};
  int OpenForWrite(const std::string& path, int* fd) override {
    ++waiting;
    while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --waiting;
    return real_.OpenForWrite(path, fd);
  }
  int Write(int fd, std::string_view data, std::size_t* written) override {
    return real_.Write(fd, data, written);
  }
  int Fsync(int fd) override { return real_.Fsync(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  int Remove(const std::string& path) override { return real_.Remove(path); }
  int ReadFile(const std::string& path, std::size_t maxBytes, std::string* out) override {
    return real_.ReadFile(path, maxBytes, out);
  }
  int FsyncDir(const std::string& dir) override { return real_.FsyncDir(dir); }

 private:
  engine::FileOps& real_ = engine::FileOps::DataFolder();
};

TEST(FrameAllocations, SnapshotsOfTheStoreForTheWriterAllocateNothing) {
  TempDir dir;
  GatedFileOps ops;
  engine::PreferenceStore store(dir.path, ops);
  store.Load();
  for (int i = 0; i < 40; ++i)
    store.SetString("Key" + std::to_string(i) + "IsUnlocked", "value " + std::to_string(i));
  store.SetInt("Money", 0);
  int balance = 0;
  store.AddBeforeSave([&] { store.SetInt("Money", balance); });  // a wallet's hook
  engine::PreferenceStore::SaveCadence window;
  window.gapFrames = 1;
  store.StartBackgroundSaves(window);
  const auto now = std::chrono::steady_clock::now();
  store.Pump(now);  // the first snapshot: the writer takes it and waits at the gate
  while (ops.waiting == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A change every frame, each snapshotted (the writer holds the other buffer).
  const long long counted = AllocationsOver(600, [&] {
    ++balance;
    store.Pump(now);
  });
  EXPECT_EQ(counted, 0);
  ops.open = true;
  EXPECT_TRUE(store.Flush());
  engine::PreferenceStore reread(dir.path);
  reread.Load();
  EXPECT_EQ(reread.GetInt("Money", -1), 600) << "the last snapshot is the one written";
}

}  // namespace
