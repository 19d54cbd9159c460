// SDL's events into the engine's input, by the touch rules, and the desktop keys that hold the knives
// through a pointer of their own.
#include "engine/engine.h"
#include "platform/sdl/knife_keys.h"
#include "platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using engine::PointerEvent;
using engine::PointerId;

SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

class InputBridgeTest : public ::testing::Test {
 protected:
  InputBridgeTest() { bridge.SetGeometry({270, 480}, {540, 960}); }  // a high-DPI window: 2 pixels a point
  const std::vector<PointerEvent>& Frame() {
    input.BeginFrame();
    return input.FrameEvents();
  }
  engine::Input input;
  platform::sdl::InputBridge bridge;
};

}  // namespace

TEST_F(InputBridgeTest, TwoFingersAreTwoPointersAtTheirPixels) {
  bridge.Handle(Finger(SDL_FINGERDOWN, 3, 10, 0.25f, 0.5f), input);
  bridge.Handle(Finger(SDL_FINGERDOWN, 3, 11, 0.75f, 0.5f), input);
  bridge.Handle(Finger(SDL_FINGERDOWN, 3, 10, 0.26f, 0.5f), input);  // a repeated down is ignored
  const auto& down = Frame();
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0].id, (PointerId{3, 10}));
  EXPECT_FLOAT_EQ(down[0].position.x, 135.0f);
  EXPECT_FLOAT_EQ(down[0].position.y, 480.0f);
  EXPECT_EQ(down[1].id, (PointerId{3, 11}));
  // One finger lifts, the other stays; a down and up within one frame both arrive.
  bridge.Handle(Finger(SDL_FINGERUP, 3, 10, 0.25f, 0.5f), input);
  bridge.Handle(Finger(SDL_FINGERDOWN, 3, 12, 0.5f, 0.9f), input);
  bridge.Handle(Finger(SDL_FINGERUP, 3, 12, 0.5f, 0.9f), input);
  const auto& next = Frame();
  ASSERT_EQ(next.size(), 3u);
  EXPECT_EQ(next[0].type, PointerEvent::Type::Up);
  EXPECT_EQ(next[1].type, PointerEvent::Type::Down);
  EXPECT_EQ(next[2].type, PointerEvent::Type::Up);
  EXPECT_TRUE(input.IsHeld({3, 11}));
  EXPECT_EQ(input.HeldPointerCount(), 1);
}

TEST_F(InputBridgeTest, MouseButtonsArePointersAndTouchMadeMouseEventsAreIgnored) {
  bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), input);
  bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 200), input);
  bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID), input);
  const auto& e = Frame();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].id, (PointerId{engine::kMouseDevice, 0}));
  EXPECT_EQ(e[0].button, engine::PointerButton::Left);
  EXPECT_FLOAT_EQ(e[0].position.x, 200.0f) << "window points become drawable pixels";
  EXPECT_EQ(e[1].id, (PointerId{engine::kMouseDevice, 1}));
  EXPECT_EQ(e[1].button, engine::PointerButton::Right);
}

TEST_F(InputBridgeTest, FocusLossHidingAndResizeReleaseEverything) {
  for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN,
                      SDL_WINDOWEVENT_SIZE_CHANGED}) {
    SCOPED_TRACE(static_cast<int>(event));
    bridge.Handle(Finger(SDL_FINGERDOWN, 1, 1, 0.2f, 0.2f), input);
    bridge.Handle(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), input);
    bridge.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), input);
    Frame();
    ASSERT_TRUE(input.GetKey(engine::Key::Space));
    bridge.Handle(Window(event), input);
    const auto& e = Frame();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(e[0].cancelled && e[1].cancelled);
    EXPECT_EQ(input.HeldPointerCount(), 0);
    EXPECT_FALSE(input.GetKey(engine::Key::Space));
    // The finger's real release comes later: it is ignored, nothing goes up twice.
    bridge.Handle(Finger(SDL_FINGERUP, 1, 1, 0.2f, 0.2f), input);
    EXPECT_TRUE(Frame().empty());
  }
  // Going to the background on a phone does the same.
  bridge.Handle(Finger(SDL_FINGERDOWN, 1, 2, 0.2f, 0.2f), input);
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  bridge.Handle(bg, input);
  EXPECT_EQ(input.HeldPointerCount(), 0);
}

TEST(KeyMapping, PhysicalKeysForTheGameAndNothingElse) {
  EXPECT_EQ(platform::sdl::KeyForScancode(SDL_SCANCODE_SPACE), engine::Key::Space);
  EXPECT_EQ(platform::sdl::KeyForScancode(SDL_SCANCODE_J), engine::Key::J);
  EXPECT_EQ(platform::sdl::KeyForScancode(SDL_SCANCODE_RIGHT), engine::Key::Right);
  EXPECT_EQ(platform::sdl::KeyForScancode(SDL_SCANCODE_KP_ENTER), engine::Key::Enter);
  EXPECT_EQ(platform::sdl::KeyForScancode(SDL_SCANCODE_AC_BACK), engine::Key::Escape);
  EXPECT_FALSE(platform::sdl::KeyForScancode(SDL_SCANCODE_Q).has_value());
}

// The knife keys press and release a pointer on each knife's half, as a finger would.
TEST(KnifeKeys, HoldAKnifeWhileAnyOfItsKeysIsDown) {
  engine::Engine eng;
  eng.input().ScreenSize(540, 960);
  eng.projectScene().CreateObject("Keys").AddComponent<platform::sdl::KnifeKeys>();
  const PointerId left{platform::sdl::KnifeKeys::kKeysDevice, 2},
      right{platform::sdl::KnifeKeys::kKeysDevice, 1};
  auto frame = [&] { eng.Tick(1.0f / 60.0f); };

  eng.input().KeyDown(engine::Key::J);
  frame();  // the keys component sees J and presses
  EXPECT_TRUE(eng.input().IsHeld(left));
  EXPECT_FALSE(eng.input().IsHeld(right));
  frame();  // the press reaches the frame's events
  bool sawDown = false;
  for (const PointerEvent& e : eng.input().FrameEvents())
    if (e.id == left && e.type == PointerEvent::Type::Down) {
      sawDown = true;
      EXPECT_LT(e.position.x, 270.0f) << "on the left half";
    }
  EXPECT_TRUE(sawDown);

  // A second key of the same knife keeps it down when the first comes up; both up lets go.
  eng.input().KeyDown(engine::Key::Left);
  frame();
  eng.input().KeyUp(engine::Key::J);
  frame();
  EXPECT_TRUE(eng.input().IsHeld(left));
  eng.input().KeyUp(engine::Key::Left);
  frame();
  EXPECT_FALSE(eng.input().IsHeld(left));

  // Both knives at once, then focus is lost: everything goes up and stays up.
  eng.input().KeyDown(engine::Key::A);
  eng.input().KeyDown(engine::Key::K);
  frame();
  EXPECT_TRUE(eng.input().IsHeld(left));
  EXPECT_TRUE(eng.input().IsHeld(right));
  eng.input().ReleaseAll();
  frame();
  frame();
  EXPECT_EQ(eng.input().HeldPointerCount(), 0);
}
