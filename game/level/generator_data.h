// Per-lane counts of objects out (not yet given back) and the goal-reached flag. Process-wide.
#pragma once

#include "game/core/saturating.h"

#include <cstdint>

// Keeps its state in static members, so values left by one level remain until Init zeroes both
// counts and clears the flag. Counts change by signed amounts, so +1 then -1 gives 0; neither
// count touches the flag.
class GeneratorData {
 public:
  GeneratorData() = delete;
  static void Init() {
    complete = false;
    countObjMain = 0;
    countObjSecond = 0;
  }
  static void OnActiveMain(int32_t v) { countObjMain = SatAdd(countObjMain, v); }
  static void OnActiveSecond(int32_t v) { countObjSecond = SatAdd(countObjSecond, v); }
  static int32_t CountObjMain() { return countObjMain; }
  static int32_t CountObjSecond() { return countObjSecond; }
  static bool Complete() { return complete; }
  static void Complete(bool v) { complete = v; }

 private:
  static inline int32_t countObjMain = 0;
  static inline int32_t countObjSecond = 0;
  static inline bool complete = false;
};
