// What the render tests share: a private Xvfb display (skipped with a clear message when Xvfb is missing),
// PNG pictures and their pixels, and the program run as a child.
#pragma once

#include "tests/support/program.h"
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

// Tests that need a display derive from this: one Xvfb per test program, started on first need.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  glm::ivec3 At(int x, int y) const;
  // Pixels in [x0, x1) x [y0, y1) for which `test` holds.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F test) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        if (test(At(x, y))) ++n;
    return n;
  }
};
bool LoadPng(const std::string& path, Picture* out);
bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance);
glm::ivec3 Rgb(const std::string& hex);  // "#rrggbb"

// Runs the program (TWINCHOP_BINARY) with `args` and the environment settings `env`, stderr with stdout.
testsupport::ProgramOutcome RunGame(const std::vector<std::string>& args,
                                    const testsupport::Environment& env = {});

// Where the screenshots go (build/screenshots), made when missing.
std::string ScreenshotDir();

}  // namespace render_test
