// One figure beside its goal, in the one form every benchmark prints and ./dev bench gathers into its
// summary: "goal: FIGURE: VALUE UNIT (goal OP LIMIT UNIT): met" (or "NOT met"). Header-only.
#pragma once

#include <cstdio>

namespace bench {

// `unit` may be empty (a count).
inline void PrintGoalAtMost(const char* figure, double value, const char* unit, double limit) {
  const char* space = unit[0] ? " " : "";
  std::printf("goal: %s: %.4g%s%s (goal <= %g%s%s): %s\n", figure, value, space, unit, limit, space, unit,
              value <= limit ? "met" : "NOT met");
  std::fflush(stdout);
}

}  // namespace bench
