// Our windowed frame beside an empty one: under one private Xvfb (Mesa's software renderer) and in
// windows of the same size and settings (no vsync, the same multisampling), an SDL2 + GLES3 loop that
// only clears and swaps, and the game's real windowed frame at combo 5 with both lanes full. They take
// turns in rounds (empty, game, empty, ..., empty) so that other work on the machine weighs on both
// alike; prints both mean frame times, their ratio, and the ratio of each round for the spread. Both
// frame times span the same work: from the start of the frame to the end of the swap (the game's
// includes the game's frame and its drawing). Beside the wall time, the CPU time of the whole process
// per frame (Mesa draws on threads of ours; the X server's copy of each frame is not in it).
//   Run: ./build-bench/bench_compare [--frames N] [--rounds R] [--size WxH] [--use-display]
#include "app/session.h"
#include "engine/engine.h"
#include "game/scoring/score_manager.h"
#include "game/services/config_loader.h"
#include "platform/gles/gl.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/windowed_loop.h"

#include "bench/common/alloc_counter.h"
#include "bench/common/combo5_run.h"
#include "bench/common/goal.h"
#include "bench/common/window_bench.h"
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRatioGoal = 2.5;  // the game's frame over the empty loop's, wall time

// CPU time of the whole process, every thread (Mesa's rendering threads too), in milliseconds: less
// moved than wall time by other work on the machine, which only delays us.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Block {
  std::vector<double> ms;  // wall time of each counted frame
  double cpuMs = 0;        // process CPU time over the counted frames
  double CpuPerFrame() const { return ms.empty() ? 0 : cpuMs / static_cast<double>(ms.size()); }
};

// The window both loops draw in: what the game's loop opens with a fixed step.
platform::sdl::WindowOptions BenchWindow(int width, int height) {
  platform::sdl::WindowOptions w;
  w.width = width;
  w.height = height;
  w.vsync = false;
  w.fitToDisplay = false;
  return w;
}

// `settle` frames of clear and swap, then `frames` more counted into `block`; false with `error` when
// the window cannot open.
bool RunEmptyLoop(const platform::sdl::WindowOptions& options, int settle, int frames, Block* block,
                  std::string* renderer, std::string* error) {
  platform::sdl::Window window;
  if (!window.Open(options, error)) return false;
  *renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  block->ms.reserve(static_cast<size_t>(frames));
  double cpuStart = 0;
  for (int i = 0; i < settle + frames; ++i) {
    if (i == settle) cpuStart = ProcessCpuMs();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    const Clock::time_point start = Clock::now();
    const glm::ivec2 size = window.drawableSize();
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window.Swap();
    if (i >= settle)
      block->ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  block->cpuMs = ProcessCpuMs() - cpuStart;
  window.Close();
  return true;
}

// The game's run, stepped to combo 5 before any window opens (those frames are not drawn: software
// rendering would spend most of the time on them), then played in the window round by round.
class GameRun {
 public:
  bool Start(int width, int height, std::string* error) {
    dir_ = (std::filesystem::temp_directory_path() / ("twinchop-bench-compare-" + std::to_string(getpid())))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    session_ = std::make_unique<app::Session>(bench::Combo5RunOptions(dir_, /*headless=*/false));
    if (!session_->Init(error)) return false;
    // The script's fingers land on the halves of the screen the window will have.
    engine::Engine& eng = session_->engine();
    eng.input().ScreenSize(width, height);
    // Out of headless the services keep real time: the boot screen's fetch (no server) ends on the
    // wall clock, and these frames run far faster than it. Hold the game's clock until it has ended.
    session_->Step();  // the boot screen starts the fetch
    auto* loader = eng.container().TryResolve<BrenvoLibs::ConfigLoader>();
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
    while (loader && !loader->IsLoaded() && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      session_->Step(0.0f);
    }
    for (int i = 1; i < bench::kFramesToCombo5; ++i) session_->Step();
    return true;
  }

  // `settle` frames drawn but not counted (the renderer's first uploads in a new window), then `frames`
  // counted into `block`.
  bool Round(const platform::sdl::WindowOptions& window, int settle, int frames, Block* block,
             std::string* error) {
    platform::sdl::WindowedOptions wo;
    wo.window = window;
    wo.fixedStep = true;
    wo.frames = settle + frames;
    int drawn = 0;
    block->ms.reserve(static_cast<size_t>(frames));  // our own bookkeeping allocates nothing while counting
    long long allocationsBefore = bench::Allocations();
    double cpuStart = ProcessCpuMs();
    platform::sdl::WindowedHooks hooks;
    hooks.step = [&](float seconds) { return session_->Step(seconds); };
    hooks.frameDrawn = [&](const gles::FrameStats& stats, double seconds) {
      if (renderer.empty()) renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      ++drawn;
      if (drawn > settle) {
        block->ms.push_back(seconds * 1000.0);
        ++countedFrames;
        drawCalls += stats.drawCalls;
        triangles += stats.triangles;
        sceneRows += stats.scene.drawnRows;
      }
      // From the end of the last frame not counted to the end of the last one counted.
      if (drawn == settle) {
        allocationsBefore = bench::Allocations();
        cpuStart = ProcessCpuMs();
      }
      if (drawn == settle + frames) {
        allocations += bench::Allocations() - allocationsBefore;
        block->cpuMs = ProcessCpuMs() - cpuStart;
      }
    };
    return platform::sdl::RunWindowed(session_->engine(), wo, hooks, error);
  }

  int Combo() {
    engine::Scene* scene = session_->engine().activeScene();
    auto* score = scene ? scene->container().TryResolve<ScoreManager>() : nullptr;
    return score ? score->Combo() : 0;
  }

  ~GameRun() {
    if (session_) {
      std::string error;
      session_->Finish(&error);
      session_.reset();
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string renderer;
  int64_t countedFrames = 0, drawCalls = 0, triangles = 0;
  int64_t sceneRows = 0;      // rows of the picture the 3D view drew (the UI's opaque bands cover the rest)
  long long allocations = 0;  // in the counted frames, the whole process

 private:
  std::string dir_;
  std::unique_ptr<app::Session> session_;
};

}  // namespace

int main(int argc, char** argv) {
  int width = 540, height = 960, frames = 200, rounds = 3;
  bool useDisplay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc && bench::ParseSize(argv[i + 1], &width, &height)) {
      ++i;
    } else if (a == "--frames" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--rounds" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      rounds = std::atoi(argv[++i]);
    } else if (a == "--use-display") {
      useDisplay = true;
    } else if (a.rfind("--benchmark", 0) == 0) {
      // ./dev bench hands every program the same options; Google Benchmark's are not ours.
    } else {
      std::fprintf(stderr,
                   "usage: bench_compare [--frames N] [--rounds R] [--size WxH] [--use-display]\n"
                   "  N frames of each loop per round (default 200), R rounds of the game (default 3)\n");
      return 2;
    }
  }
  tools::XvfbDisplay xvfb;
  if (!bench::StartDisplay(xvfb, useDisplay, width, height, "bench_compare")) return 1;

  const platform::sdl::WindowOptions window = BenchWindow(width, height);
  constexpr int kSettle = 30;  // frames of a new window not counted, in both loops
  std::string error, emptyRenderer;
  GameRun game;
  if (!game.Start(width, height, &error)) {
    std::fprintf(stderr, "bench_compare: %s\n", error.c_str());
    return 1;
  }
  if (game.Combo() != 5) {
    std::fprintf(stderr, "bench_compare: the game's run is at combo %d, not 5\n", game.Combo());
    return 1;
  }
  // empty[r] comes before game[r]; one more empty block ends the run.
  std::vector<Block> empty(static_cast<size_t>(rounds) + 1), played(static_cast<size_t>(rounds));
  for (int r = 0; r <= rounds; ++r) {
    bool ok = RunEmptyLoop(window, kSettle, frames, &empty[static_cast<size_t>(r)], &emptyRenderer, &error);
    if (ok && r < rounds) ok = game.Round(window, kSettle, frames, &played[static_cast<size_t>(r)], &error);
    if (!ok) {
      std::fprintf(stderr, "bench_compare: %s\n", error.c_str());
      return 1;
    }
  }
  if (game.Combo() != 5) {
    std::fprintf(stderr, "bench_compare: the game's run left combo 5 (combo %d)\n", game.Combo());
    return 1;
  }

  std::vector<double> allEmpty, allGame, ratios, cpuRatios;
  double emptyCpu = 0, gameCpu = 0;
  for (const Block& e : empty) {
    allEmpty.insert(allEmpty.end(), e.ms.begin(), e.ms.end());
    emptyCpu += e.cpuMs;
  }
  for (const Block& g : played) {
    allGame.insert(allGame.end(), g.ms.begin(), g.ms.end());
    gameCpu += g.cpuMs;
  }
  emptyCpu /= static_cast<double>(allEmpty.size());
  gameCpu /= static_cast<double>(allGame.size());
  std::printf("bench_compare: %dx%d, no vsync, %d round(s) of %d frames per loop, renderer: %s\n", width,
              height, rounds, frames, game.renderer.c_str());
  std::printf("  empty loop (clear + swap), wall (ms): %s;  CPU %.3f ms per frame\n",
              bench::FrameTimeSummary(allEmpty).c_str(), emptyCpu);
  std::printf("  game frame at combo 5,     wall (ms): %s;  CPU %.3f ms per frame\n",
              bench::FrameTimeSummary(allGame).c_str(), gameCpu);
  std::printf(
      "  draw calls per game frame: mean %.1f   triangles: mean %.0f   heap allocations per game frame "
      "(whole process): %.3f   3D view drawn in %.0f of %d rows\n",
      static_cast<double>(game.drawCalls) / static_cast<double>(game.countedFrames),
      static_cast<double>(game.triangles) / static_cast<double>(game.countedFrames),
      static_cast<double>(game.allocations) / static_cast<double>(game.countedFrames),
      static_cast<double>(game.sceneRows) / static_cast<double>(game.countedFrames), height);
  for (int r = 0; r < rounds; ++r) {
    const auto i = static_cast<size_t>(r);
    const Block &before = empty[i], &after = empty[i + 1], &g = played[i];
    ratios.push_back(bench::Mean(g.ms) / ((bench::Mean(before.ms) + bench::Mean(after.ms)) / 2));
    cpuRatios.push_back(g.CpuPerFrame() / ((before.CpuPerFrame() + after.CpuPerFrame()) / 2));
    std::printf("  round %d: wall empty %.3f, game %.3f, empty %.3f ms: ratio %.2f;  CPU ratio %.2f\n", r + 1,
                bench::Mean(before.ms), bench::Mean(g.ms), bench::Mean(after.ms), ratios.back(),
                cpuRatios.back());
  }
  std::printf("  ratio game / empty, wall (means): %.2f   rounds %.2f .. %.2f   (ratio of medians %.2f)\n",
              bench::Mean(allGame) / bench::Mean(allEmpty), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()),
              bench::Percentile(allGame, 0.5) / bench::Percentile(allEmpty, 0.5));
  std::printf("  ratio game / empty, CPU:          %.2f   rounds %.2f .. %.2f\n", gameCpu / emptyCpu,
              *std::min_element(cpuRatios.begin(), cpuRatios.end()),
              *std::max_element(cpuRatios.begin(), cpuRatios.end()));
  if (emptyRenderer != game.renderer)
    std::printf("  note: the empty loop drew with '%s'\n", emptyRenderer.c_str());
  bench::PrintGoalAtMost("windowed frame at combo 5 over the empty loop, wall (means)",
                         bench::Mean(allGame) / bench::Mean(allEmpty), "x", kRatioGoal);
  return 0;
}
