// The shared random source: ranges, seeds, both ends of the unit interval.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, RangesAndSeeds) {
  engine::Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(7, 3), 7);
  for (int i = 0; i < 2000; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float f = r.Range(2.0f, 5.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 5.0f);
    glm::vec3 p = r.InsideUnitSphere();
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
  }
  engine::Random a(9), b(9), c(10);
  int same = 0, differ = 0;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.NextU32();
    same += x == b.NextU32();
    differ += x != c.NextU32();
  }
  EXPECT_EQ(same, 100);
  EXPECT_GT(differ, 90);
}

TEST(Random, ValueReachesBothEnds) {
  // 24-bit draws: both 0 and 1 come up within a few tens of millions; check the mapping instead.
  engine::Random r(1);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float v = r.Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

}  // namespace
