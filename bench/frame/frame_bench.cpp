// Frame time and draw calls of a full run in the window (the autoplayer plays level 1 from the boot
// screen to its end) at 540 x 960, and the time from process start to the first frame drawn. Under
// Xvfb with Mesa's software renderer: started here on a free display unless --use-display is given.
// Every frame is drawn and advances the game by 1/60 s, with no vsync and no cap, so the frame time is
// the cost of a frame.
//   Run: ./build-bench/bench_frame [--size WxH] [--seed N] [--levels N] [--use-display]
#include "app/session.h"
#include "engine/engine.h"
#include "game/core/run_log.h"
#include "game/level/pool_manager.h"
#include "platform/gles/gl.h"
#include "platform/sdl/windowed_loop.h"

#include "bench/common/alloc_counter.h"
#include "bench/common/goal.h"
#include "bench/common/window_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kMainStart = Clock::now();  // as early as this program's own code runs

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960, levels = 1;
  uint64_t seed = 1;
  bool useDisplay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc && bench::ParseSize(argv[i + 1], &width, &height)) {
      ++i;
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::stoull(argv[++i]);
    } else if (a == "--levels" && i + 1 < argc) {
      levels = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--use-display") {
      useDisplay = true;
    } else if (a.rfind("--benchmark", 0) == 0) {
      // ./dev bench hands every program the same options; Google Benchmark's are not ours.
    } else {
      std::fprintf(stderr, "usage: bench_frame [--size WxH] [--seed N] [--levels N] [--use-display]\n");
      return 2;
    }
  }

  tools::XvfbDisplay xvfb;
  if (!bench::StartDisplay(xvfb, useDisplay, width, height, "bench_frame")) return 1;

  const std::string dir =
      (std::filesystem::temp_directory_path() / ("twinchop-bench-frame-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(dir);
  app::Options o;
  o.bot = true;
  o.seed = seed;
  o.levels = levels;
  o.dataDir = dir;
  o.windowWidth = width;
  o.windowHeight = height;
  app::Session session(o);
  std::string error;
  if (!session.Init(&error)) {
    std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
    return 1;
  }
  engine::Engine& eng = session.engine();

  platform::sdl::WindowedOptions wo;
  wo.window.width = width;
  wo.window.height = height;
  wo.fixedStep = true;
  std::vector<double> frameMs;
  std::vector<int> drawCalls, triangles;
  // Room for a long level, so that this program's own bookkeeping does not show in the allocation counts.
  frameMs.reserve(1 << 15);
  drawCalls.reserve(1 << 15);
  triangles.reserve(1 << 15);
  double firstFrameFromProcess = -1, firstFrameFromMain = -1;
  std::string rendererName;
  long long allocationsBefore = 0;
  constexpr size_t kWarmUp = 120;  // frames before counting allocations: boot screen, first models
  platform::sdl::WindowedHooks hooks;
  long long stepAllocations = 0;  // inside the engine's frame (game, then drawing), after the warm-up
  long long drawAllocations = 0;  // inside the drawing alone
  int framesDrawingAllocated = 0, framesAllocated = 0;
  bool drawWrapped = false;
  // Play alone: from kSettleFrames after the run starts to the frame a knife reaches the finish line
  // (the window tests/alloc counts), so scene loads, menus and end screens are left out.
  constexpr int kSettleFrames = 60;
  int sinceRunStart = -1, playFrames = 0;
  long long playAllocations = 0, finishAllocations = 0;  // the latter: the frame that lays the finish line
  bool finished = false;
  const auto finishLaid = [&] {
    engine::Scene* scene = eng.activeScene();
    auto* pool = scene ? scene->container().TryResolve<PoolManager>() : nullptr;
    return pool && pool->StopSpawning();
  };
  const auto logged = [&](RunEventType type) {
    const auto& events = session.log().events();
    return std::any_of(events.rbegin(), events.rend(), [type](const RunEvent& e) { return e.type == type; });
  };
  hooks.step = [&](float seconds) {
    if (!drawWrapped) {  // the loop has set its draw hook by now: count around it
      drawWrapped = true;
      eng.onDraw = [&, draw = eng.onDraw] {
        const long long before = bench::Allocations();
        draw();
        const long long made = bench::Allocations() - before;
        if (frameMs.size() >= kWarmUp) {
          drawAllocations += made;
          if (made > 0) ++framesDrawingAllocated;
        }
      };
    }
    if (sinceRunStart < 0 && logged(RunEventType::RunStarted)) sinceRunStart = 0;
    const bool laidBefore = finishLaid();
    const long long before = bench::Allocations();
    const bool more = session.Step(seconds);
    if (sinceRunStart >= 0 && !finished && sinceRunStart++ >= kSettleFrames) {
      finished = logged(RunEventType::Finish);
      if (!finished) {
        (!laidBefore && finishLaid() ? finishAllocations : playAllocations) += bench::Allocations() - before;
        ++playFrames;
      }
    }
    if (frameMs.size() >= kWarmUp) {
      const long long made = bench::Allocations() - before;
      stepAllocations += made;
      if (made > 0) ++framesAllocated;
    }
    return more;
  };
  hooks.frameDrawn = [&](const gles::FrameStats& stats, double seconds) {
    if (firstFrameFromProcess < 0) {
      firstFrameFromProcess = bench::SecondsSinceProcessStart();
      firstFrameFromMain = std::chrono::duration<double>(Clock::now() - kMainStart).count();
      rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    }
    frameMs.push_back(seconds * 1000.0);
    drawCalls.push_back(stats.drawCalls);
    triangles.push_back(stats.triangles);
    if (frameMs.size() == kWarmUp) allocationsBefore = bench::Allocations();
  };
  platform::sdl::WindowedResult result;
  const bool ok = platform::sdl::RunWindowed(eng, wo, hooks, &error, &result);
  const long long allocations = bench::Allocations() - allocationsBefore;
  session.Finish(&error);
  std::filesystem::remove_all(dir);
  if (!ok) {
    std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
    return 1;
  }

  const double meanCalls = std::accumulate(drawCalls.begin(), drawCalls.end(), 0.0) /
                           static_cast<double>(std::max<size_t>(1, drawCalls.size()));
  const double meanTris = std::accumulate(triangles.begin(), triangles.end(), 0.0) /
                          static_cast<double>(std::max<size_t>(1, triangles.size()));
  std::printf("bench_frame: %dx%d, %d level(s) by the autoplayer, seed %llu, %zu frames, renderer: %s\n",
              width, height, levels, static_cast<unsigned long long>(seed), frameMs.size(),
              rendererName.c_str());
  std::printf("  frame time (ms): %s\n", bench::FrameTimeSummary(frameMs).c_str());
  std::printf("  draw calls per frame: mean %.1f  max %d   triangles per frame: mean %.0f  max %d\n",
              meanCalls, drawCalls.empty() ? 0 : *std::max_element(drawCalls.begin(), drawCalls.end()),
              meanTris, triangles.empty() ? 0 : *std::max_element(triangles.begin(), triangles.end()));
  if (frameMs.size() > kWarmUp) {
    std::printf(
        "  heap allocations per frame after %zu frames: %.2f in the whole process, %.2f in the engine's "
        "frame, %.2f"
        " of them drawing\n",
        kWarmUp, static_cast<double>(allocations) / static_cast<double>(frameMs.size() - kWarmUp),
        static_cast<double>(stepAllocations) / static_cast<double>(frameMs.size() - kWarmUp),
        static_cast<double>(drawAllocations) / static_cast<double>(frameMs.size() - kWarmUp));
    std::printf("  frames that allocated: %d of %zu, %d of them while drawing\n", framesAllocated,
                frameMs.size() - kWarmUp, framesDrawingAllocated);
  }
  // The goal is play's: the scene switches, the finish line and the end screens make objects once each.
  if (playFrames > 0) {
    std::printf(
        "  heap allocations per frame of play (%d frames, from %d after the run starts to the finish line): "
        "%.4f"
        " (%lld in all), and %lld in the frame that lays the finish line (a new object)\n",
        playFrames, kSettleFrames, static_cast<double>(playAllocations) / playFrames, playAllocations,
        finishAllocations);
    bench::PrintGoalAtMost("window, a level by the autoplayer, heap allocations per frame of play",
                           static_cast<double>(playAllocations) / playFrames, "", 0);
  }
  std::printf(
      "  start-up: %.0f ms from process start to the first frame drawn (%.0f ms of it after static "
      "initialisation)\n",
      firstFrameFromProcess * 1000.0, firstFrameFromMain * 1000.0);
  return 0;
}
