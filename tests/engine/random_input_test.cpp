// The shared random source and the input queue.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/input/input.h"

namespace {

// The integer overload leaves out its upper bound, so Range(0, 3) gives 0, 1 or 2, while an empty
// or reversed span returns its first argument. The float overload is only held to the closed
// interval, so 5.0 would pass.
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
    // Each comparison adds 0 or 1. Equal seeds must agree on all 100 draws; a different seed may
    // still collide now and then, hence the looser bound.
    same += x == b.NextU32();
    differ += x != c.NextU32();
  }
  EXPECT_EQ(same, 100);
  EXPECT_GT(differ, 90);
}

TEST(Random, ValueReachesBothEnds) {
  // 24-bit draws: both 0 and 1 come up within a few tens of millions; check the mapping instead.
  engine::Random r(1);
  // Starting at the opposite ends lets the first draw replace both. Of 200000 even draws about 20
  // fall within 1e-4 of each end, and the fixed seed makes the result repeatable.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float v = r.Value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
}

using engine::Input;
using engine::Key;
using engine::PointerButton;
using engine::PointerEvent;
using engine::PointerId;

TEST(Input, RepeatsIgnoredReleasesSafeCancelIsARelease) {
  Input in;
  PointerId f1{7, 1}, f2{7, 2};
  in.PointerDown(f1, PointerButton::Left, {10, 10});
  in.PointerDown(f1, PointerButton::Left, {12, 10});  // repeated down
  in.PointerDown(f2, PointerButton::Left, {900, 10});
  in.PointerUp(f1, {10, 10});
  in.PointerUp(f1, {10, 10});  // repeated release
  in.PointerCancel(f2);
  in.BeginFrame();
  const auto& ev = in.FrameEvents();
  // Six calls leave four events in call order: f1 down, f2 down, f1 up, f2 cancelled. The repeated
  // down and the repeated release add nothing.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].type, PointerEvent::Type::Down);
  EXPECT_EQ(ev[1].id, f2);
  EXPECT_EQ(ev[2].type, PointerEvent::Type::Up);
  EXPECT_TRUE(ev[3].cancelled);
  EXPECT_EQ(in.HeldPointerCount(), 0);
  in.BeginFrame();
  EXPECT_TRUE(in.FrameEvents().empty());
}

TEST(Input, ReleaseAllAndAKeyTapShorterThanAFrame) {
  Input in;
  in.PointerDown({1, 1}, PointerButton::Left, {0, 0});
  in.PointerDown({engine::kMouseDevice, 0}, PointerButton::Left, {5, 5});
  in.KeyDown(Key::Space);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  in.ReleaseAll();  // focus lost
  in.BeginFrame();
  // One release for each held pointer, touch and mouse alike.
  EXPECT_EQ(in.FrameEvents().size(), 2u);
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_FALSE(in.GetKey(Key::Space));

  in.KeyDown(Key::Space);
  in.KeyUp(Key::Space);  // both between two frames
  in.BeginFrame();
  // A down and an up between two frames are spread over two BeginFrame calls, so code polling once
  // a frame still sees the press.
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_FALSE(in.GetKeyUp(Key::Space));
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyUp(Key::Space)) << "the release is kept for the next frame, not lost";
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
}

}  // namespace
