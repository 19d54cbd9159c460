// 32-bit counters that stop at their limits instead of overflowing (scores, points, coins, counts).
#pragma once

#include <cstdint>
#include <limits>

// Both functions compute in 64 bits, where no sum or product of two 32-bit values can overflow,
// then clamp to the 32-bit range.
inline int32_t SatAdd(int32_t a, int32_t b) {
  int64_t r = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

inline int32_t SatMul(int32_t a, int32_t b) {
  // For example, 100000 * 100000 is 10000000000, which comes back as 2147483647.
  int64_t r = static_cast<int64_t>(a) * static_cast<int64_t>(b);
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}
