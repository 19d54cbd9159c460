// Start-up time headless: from the start of the process to the end of the first simulated frame, split
// into loading and static initialisation (before main), Session::Init, and that first frame. Runs
// itself as a fresh process --runs times (default 10), so each figure comes with its spread; the clock
// starts in the parent just before the child is started, so the time covers fork, exec and loading
// the libraries. Its goal: the whole start at most kHeadlessGoal times the part before main (fork, exec,
// the libraries and static initialisation), so the game's own start adds at most 30 % to loading it.
// With --window: the game's window to its first frame drawn (swapped) beside an empty SDL2 + GLES3
// program's first frame (open a window of the same size and settings, clear, swap), in fresh processes
// taking turns under one private Xvfb, and their ratio (goal: at most 1.3).
//   Run: ./build-bench/bench_startup [--runs N] [--window]
#include "app/session.h"
#include "platform/gles/gl.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/windowed_loop.h"

#include "bench/common/goal.h"
#include "bench/common/window_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kMainStart = Clock::now();  // as early as this program's own code runs
constexpr double kHeadlessGoal = 1.3;               // the headless start over its part before main
constexpr double kWindowGoal = 1.3;                 // the game's first frame drawn over an empty program's

long long NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
double MillisSince(long long startNanos) {
  return static_cast<double>(NowNanos() - startNanos) / 1e6;
}

// One start: prints "<to main> <init> <first frame> <total>" in milliseconds. The steady clock is the
// same for every process on the machine, so the parent's reading before the start is comparable.
int Child(long long startedNanos) {
  const long long mainNanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(kMainStart.time_since_epoch()).count();
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("twinchop-bench-startup-" + std::to_string(getpid())))
          .string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  app::Options o;
  o.headless = true;
  o.dataDir = dir;
  double initMs = 0, frameMs = 0, totalMs = 0;
  {
    app::Session session(o);
    std::string error;
    const long long initStart = NowNanos();
    if (!session.Init(&error)) {
      std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
      return 1;
    }
    const long long stepStart = NowNanos();
    initMs = static_cast<double>(stepStart - initStart) / 1e6;
    session.Step();
    frameMs = MillisSince(stepStart);
    totalMs = startedNanos > 0 ? MillisSince(startedNanos) : bench::SecondsSinceProcessStart() * 1000.0;
  }
  std::filesystem::remove_all(dir);
  const double toMain =
      startedNanos > 0 ? static_cast<double>(mainNanos - startedNanos) / 1e6 : totalMs - initMs - frameMs;
  std::printf("%.3f %.3f %.3f %.3f\n", toMain, initMs, frameMs, totalMs);
  return 0;
}

// The window both programs open: the game's own size and settings, no vsync (the swap must not wait).
platform::sdl::WindowOptions StartWindow() {
  platform::sdl::WindowOptions w;
  w.vsync = false;
  w.fitToDisplay = false;
  return w;
}

// The empty program: a window, one clear and swap. Prints "<ms from the start to the swap>".
int ChildEmpty(long long startedNanos) {
  platform::sdl::Window window;
  std::string error;
  if (!window.Open(StartWindow(), &error)) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 1;
  }
  const glm::ivec2 size = window.drawableSize();
  glViewport(0, 0, size.x, size.y);
  glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  window.Swap();
  std::printf("%.3f\n", MillisSince(startedNanos));
  return 0;
}

// The game in its window to the end of its first frame drawn. Prints "<ms from the start to the swap>".
int ChildWindow(long long startedNanos) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("twinchop-bench-startup-" + std::to_string(getpid())))
          .string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  app::Options o;
  o.dataDir = dir;
  double firstFrameMs = -1;
  std::string error;
  {
    app::Session session(o);
    platform::sdl::WindowedOptions wo;
    wo.window = StartWindow();
    wo.frames = 1;
    wo.fixedStep = true;
    platform::sdl::WindowedHooks hooks;
    hooks.step = [&](float seconds) { return session.Step(seconds); };
    hooks.frameDrawn = [&](const gles::FrameStats&, double) {
      if (firstFrameMs < 0) firstFrameMs = MillisSince(startedNanos);
    };
    // As the game starts: Session::Init on a worker while the window opens.
    const platform::sdl::SetUp setUp = [&](std::string* e) {
      return session.Init(e) ? &session.engine() : nullptr;
    };
    if (!platform::sdl::RunWindowedAfter(setUp, wo, hooks, &error)) {
      std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
      return 1;
    }
    session.Finish(&error);
  }
  std::filesystem::remove_all(dir);
  std::printf("%.3f\n", firstFrameMs);
  return firstFrameMs < 0 ? 1 : 0;
}

// Starts this program again as a child and reads its one line.
bool RunChild(std::vector<double>* figures, const char* mode = "--child") {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string started = std::to_string(NowNanos());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl("/proc/self/exe", "bench_startup", mode, started.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  // The game's log lines go to stdout too: the figures are the last line.
  const size_t end = out.find_last_not_of('\n');
  const size_t start = end == std::string::npos ? 0 : out.rfind('\n', end);
  double f[4];
  const int n = std::sscanf(out.c_str() + (start == std::string::npos ? 0 : start + 1), "%lf %lf %lf %lf",
                            &f[0], &f[1], &f[2], &f[3]);
  if (n < 1) return false;
  figures->assign(f, f + n);
  return true;
}

int WindowMode(int runs) {
  tools::XvfbDisplay xvfb;  // one display for both, started before either is timed
  if (!bench::StartDisplay(xvfb, false, 540, 960, "bench_startup")) return 1;
  std::vector<double> empty, game, ratios;
  for (int r = 0; r < runs; ++r) {  // turns: empty, game, so that other work weighs on both alike
    std::vector<double> e, g;
    if (!RunChild(&e, "--child-empty") || !RunChild(&g, "--child-window")) {
      std::fprintf(stderr, "bench_startup: window run %d failed\n", r + 1);
      return 1;
    }
    empty.push_back(e[0]);
    game.push_back(g[0]);
    ratios.push_back(g[0] / e[0]);
  }
  std::printf(
      "bench_startup: window, 540x960 under a private Xvfb, %d turns of fresh processes (ms: median, min .. "
      "max)\n",
      runs);
  auto row = [](const char* name, const std::vector<double>& v) {
    std::printf("  %-54s %8.2f  %8.2f .. %8.2f\n", name, bench::Percentile(v, 0.5),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  row("empty SDL2 + GLES3 program: start to first swap", empty);
  row("the game: start to its first frame drawn", game);
  std::printf("  ratio of the medians %.2f; per turn %.2f .. %.2f\n",
              bench::Percentile(game, 0.5) / bench::Percentile(empty, 0.5),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  bench::PrintGoalAtMost(
      "window start to first frame drawn, over an empty SDL2 + GLES3 program's, ratio of medians",
      bench::Percentile(game, 0.5) / bench::Percentile(empty, 0.5), "x", kWindowGoal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  bool window = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--child") return Child(i + 1 < argc ? std::atoll(argv[i + 1]) : 0);
    if (a == "--child-empty") return ChildEmpty(i + 1 < argc ? std::atoll(argv[i + 1]) : 0);
    if (a == "--child-window") return ChildWindow(i + 1 < argc ? std::atoll(argv[i + 1]) : 0);
    if (a == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      runs = std::atoi(argv[++i]);
    } else if (a == "--window") {
      window = true;
    } else if (a.rfind("--benchmark", 0) == 0) {
      // ./dev bench hands every program the same options; Google Benchmark's are not ours.
    } else {
      std::fprintf(stderr, "usage: bench_startup [--runs N] [--window]\n");
      return 2;
    }
  }
  if (window) return WindowMode(runs);
  std::vector<std::vector<double>> columns(4);
  for (int r = 0; r < runs; ++r) {
    std::vector<double> f;
    if (!RunChild(&f)) {
      std::fprintf(stderr, "bench_startup: run %d failed\n", r + 1);
      return 1;
    }
    for (size_t c = 0; c < 4; ++c) columns[c].push_back(f[c]);
  }
  const char* names[] = {"to main (loading, static initialisation)", "Session::Init", "first simulated frame",
                         "process start to the end of the first simulated frame"};
  std::printf("bench_startup: headless, %d fresh processes (ms: median, min .. max)\n", runs);
  for (size_t c = 0; c < 4; ++c)
    std::printf("  %-54s %8.2f  %8.2f .. %8.2f\n", names[c], bench::Percentile(columns[c], 0.5),
                *std::min_element(columns[c].begin(), columns[c].end()),
                *std::max_element(columns[c].begin(), columns[c].end()));
  bench::PrintGoalAtMost(
      "headless start to the end of the first frame, over its part before main, ratio of medians",
      bench::Percentile(columns[3], 0.5) / bench::Percentile(columns[0], 0.5), "x", kHeadlessGoal);
  return 0;
}
