// Start-up time headless: from the start of the process to the end of the first simulated frame, split
// into loading and static initialisation (before main), Session::Init, and that first frame. Runs
// itself as a fresh process --runs times (default 10), so each figure comes with its spread; the clock
// starts in the parent just before the child is started, so the time covers fork, exec and loading
// the libraries.
//   Run: ./build/bench_startup [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "bench/common/window_bench.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kMainStart = Clock::now();  // as early as this program's own code runs

long long NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
double MillisSince(long long startNanos) {
  return static_cast<double>(NowNanos() - startNanos) / 1e6;
}

// One start: prints "<to main> <init> <first frame> <total>" in milliseconds. The steady clock is the
// same for every process on the machine, so the parent's reading before the start is comparable.
int Child(long long startedNanos) {
  const long long mainNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(kMainStart.time_since_epoch()).count();
  const std::string dir = (std::filesystem::temp_directory_path() / ("twinchop-bench-startup-" + std::to_string(getpid()))).string();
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
  const double toMain = startedNanos > 0 ? static_cast<double>(mainNanos - startedNanos) / 1e6 : totalMs - initMs - frameMs;
  std::printf("%.3f %.3f %.3f %.3f\n", toMain, initMs, frameMs, totalMs);
  return 0;
}

// Starts this program again as a child and reads its one line.
bool RunChild(std::vector<double>* figures) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string started = std::to_string(NowNanos());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl("/proc/self/exe", "bench_startup", "--child", started.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  // The game's log lines go to stdout too: the figures are the last line.
  const size_t end = out.find_last_not_of('\n');
  const size_t start = end == std::string::npos ? 0 : out.rfind('\n', end);
  double f[4];
  if (std::sscanf(out.c_str() + (start == std::string::npos ? 0 : start + 1), "%lf %lf %lf %lf", &f[0], &f[1], &f[2], &f[3]) != 4)
    return false;
  figures->assign(f, f + 4);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--child") return Child(i + 1 < argc ? std::atoll(argv[i + 1]) : 0);
    if (a == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      runs = std::atoi(argv[++i]);
    } else if (a.rfind("--benchmark", 0) == 0) {
      // ./dev bench hands every program the same options; Google Benchmark's are not ours.
    } else {
      std::fprintf(stderr, "usage: bench_startup [--runs N]\n");
      return 2;
    }
  }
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
                *std::min_element(columns[c].begin(), columns[c].end()), *std::max_element(columns[c].begin(), columns[c].end()));
  return 0;
}
