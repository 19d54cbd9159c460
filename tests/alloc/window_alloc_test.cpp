// Heap allocations of frames in the window (Xvfb, Mesa's software renderer): play, drawing and the
// swap, on every thread, once a level is under way. Counts, not times; each test starts its own Xvfb.
#include "app/session.h"
#include "engine/engine.h"
#include "game/core/run_log.h"
#include "game/level/pool_manager.h"
#include "game/scoring/score_manager.h"
#include "platform/sdl/windowed_loop.h"

#include "bench/common/combo5_run.h"
#include "tests/alloc/alloc_count.h"
#include "tests/support/temp_dir.h"
#include "tools/xvfb_display.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 540, kHeight = 960;
// Frames left out after the run starts: the start tap's first presses, the save it asks for, and
// Mesa compiling the shader variants the run's first juice and shadows need.
constexpr int kSettleFrames = 60;

bool RunStarted(const RunLog& log) {
  return std::any_of(log.events().begin(), log.events().end(),
                     [](const RunEvent& e) { return e.type == RunEventType::RunStarted; });
}
bool Finished(const RunLog& log) {
  return std::any_of(log.events().rbegin(), log.events().rend(), [](const RunEvent& e) {
    return e.type == RunEventType::Finish || e.type == RunEventType::GameOver;
  });
}

bool FinishLaid(app::Session& session) {
  engine::Scene* scene = session.engine().activeScene();
  auto* pool = scene ? scene->container().TryResolve<PoolManager>() : nullptr;
  return pool && pool->StopSpawning();
}

class WindowAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!xvfb_.Start(kWidth, kHeight, &error)) GTEST_SKIP() << error;
  }
  // Opens the window on `session` and steps it through `step` (false ends the loop).
  void Run(app::Session& session, const std::function<bool(float)>& step) {
    platform::sdl::WindowedOptions wo;
    wo.window.width = kWidth;
    wo.window.height = kHeight;
    wo.fixedStep = true;
    platform::sdl::WindowedHooks hooks;
    hooks.step = step;
    std::string error;
    ASSERT_TRUE(platform::sdl::RunWindowed(session.engine(), wo, hooks, &error)) << error;
  }

  tools::XvfbDisplay xvfb_;
};

TEST_F(WindowAllocations, FramesAtComboFiveAllocateNothing) {
  // Both knives held from the start of level 1, with a stored goal that is never reached.
  TempDir dir;
  app::Options o = bench::Combo5RunOptions(dir.path, /*headless=*/false);
  o.windowWidth = kWidth;
  o.windowHeight = kHeight;
  app::Session session(o);
  std::string error;
  ASSERT_TRUE(session.Init(&error)) << error;
  constexpr int kCounted = 600;
  int frame = 0, comboAtStart = -1, comboAtEnd = -1;
  long long before = 0, counted = -1;
  Run(session, [&](float seconds) {
    if (frame == bench::kFramesToCombo5) {
      auto* score = session.engine().activeScene()->container().TryResolve<ScoreManager>();
      comboAtStart = score ? score->Combo() : -1;
      before = alloc_test::Allocations();
    }
    if (frame == bench::kFramesToCombo5 + kCounted) {
      counted = alloc_test::Allocations() - before;  // the frames drawn and swapped, and everything between
      auto* score = session.engine().activeScene()->container().TryResolve<ScoreManager>();
      comboAtEnd = score ? score->Combo() : -1;
      return false;
    }
    ++frame;
    return session.Step(seconds);
  });
  ASSERT_EQ(comboAtStart, 5) << "the run is at combo 5 when counting starts";
  EXPECT_EQ(comboAtEnd, 5);
  EXPECT_EQ(counted, 0) << "allocations in " << kCounted << " frames at combo 5";
}

TEST_F(WindowAllocations, AWholeLevelWithAdsAllocatesNothingPerFrame) {
  // The autoplayer plays level 1 with test ads filled at once, so that the native ad cycle (a load
  // asked for 5 s after the last one arrived) runs during the level. Counted: from kSettleFrames after
  // the run starts to the frame a knife reaches the finish line (that one and the end left out), except
  // the one frame that lays the finish line (a new object, as every level's end makes one), which is
  // counted apart.
  TempDir dir;
  app::Options o;
  o.bot = true;
  o.seed = 1;
  o.levels = 1;
  o.dataDir = dir.path;
  o.windowWidth = kWidth;
  o.windowHeight = kHeight;
  o.adsSettings = "fill=1,latency=0.5,viewer=watch";
  app::Session session(o);
  std::string error;
  ASSERT_TRUE(session.Init(&error)) << error;
  int sinceStart = -1, counted = 0;
  long long inPlay = 0, layingFinish = 0;
  bool over = false;
  Run(session, [&](float seconds) {
    const RunLog& log = session.log();
    if (sinceStart < 0 && RunStarted(log)) sinceStart = 0;
    const bool laidBefore = FinishLaid(session);
    const long long before = alloc_test::Allocations();
    const bool more = session.Step(seconds);
    const long long made = alloc_test::Allocations() - before;
    if (sinceStart >= 0 && sinceStart++ >= kSettleFrames) {
      over = Finished(log);
      if (over) return false;  // the finish reached: the win's routines and end screens are not play
      const bool laidNow = !laidBefore && FinishLaid(session);
      (laidNow ? layingFinish : inPlay) += made;
      ++counted;
    }
    return more;
  });
  ASSERT_TRUE(over) << "the finish was reached";
  ASSERT_GT(counted, 300) << "frames of play counted";
  EXPECT_EQ(inPlay, 0) << "allocations in " << counted << " frames of level 1";
  RecordProperty("frames_counted", counted);
  RecordProperty("allocations_laying_finish", static_cast<int>(layingFinish));
}

}  // namespace
