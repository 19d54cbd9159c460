// The input queue: repeats ignored, a release is safe, a cancel is a release, letting go of everything, and
// a key tapped inside one frame.
#include "engine/input/input.h"

#include <gtest/gtest.h>

namespace {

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
  EXPECT_EQ(in.FrameEvents().size(), 2u);
  EXPECT_TRUE(in.GetKeyUp(Key::Space));
  EXPECT_FALSE(in.GetKey(Key::Space));

  in.KeyDown(Key::Space);
  in.KeyUp(Key::Space);  // both between two frames
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_FALSE(in.GetKeyUp(Key::Space));
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyUp(Key::Space)) << "the release is kept for the next frame, not lost";
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
}

}  // namespace
