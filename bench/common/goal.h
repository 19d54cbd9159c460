// One figure beside its goal, in the one form every benchmark prints and ./dev bench gathers into its
// summary: "goal: FIGURE: VALUE UNIT (goal OP LIMIT UNIT): met" (or "NOT met"). Header-only.
#pragma once

#include <cstdio>

namespace bench {

inline void PrintGoalAtMost(const char* figure, double value, const char* unit, double limit) {
  std::printf("goal: %s: %.4g %s (goal <= %g %s): %s\n", figure, value, unit, limit, unit, value <= limit ? "met" : "NOT met");
  std::fflush(stdout);
}

}  // namespace bench
