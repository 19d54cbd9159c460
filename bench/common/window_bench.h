// What the windowed benchmarks share: the private X display they run under, the time since the
// process started, and the summary of a series of frame times. Header-only (bench/common builds no
// library of its own).
#pragma once

#include "tools/xvfb_display.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Seconds since the kernel started this process (its start time has a clock tick's resolution).
inline double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && fields >> f; ++i)
    if (i == 22) start = std::stoull(f);
  std::ifstream uptime("/proc/uptime");
  double up = 0;
  uptime >> up;
  return up - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

inline double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// "mean 12.50  median 12.40  p95 13.10  p99 14.00  max 15.20" (milliseconds).
inline std::string FrameTimeSummary(const std::vector<double>& ms) {
  char line[160];
  std::snprintf(line, sizeof line, "mean %.3f  median %.3f  p95 %.3f  p99 %.3f  max %.3f", Mean(ms),
                Percentile(ms, 0.5), Percentile(ms, 0.95), Percentile(ms, 0.99), Percentile(ms, 1.0));
  return line;
}

// "540x960" into width and height; false when it is not two positive numbers.
inline bool ParseSize(const char* text, int* width, int* height) {
  int w = 0, h = 0;
  char end = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

// A private Xvfb large enough for a window of width x height (Mesa's software renderer then draws),
// unless `useDisplay` says to draw on the display already in DISPLAY. False after a one-line message.
inline bool StartDisplay(tools::XvfbDisplay& xvfb, bool useDisplay, int width, int height,
                         const char* program) {
  if (useDisplay) return true;
  std::string error;
  if (xvfb.Start(std::max(width, 2048), std::max(height, 2048), &error)) return true;
  std::fprintf(stderr, "%s: %s\n", program, error.c_str());
  return false;
}

}  // namespace bench
