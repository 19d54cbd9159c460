// The click sound of a button: one click per press, however often the button is hidden and shown or its
// helper switched off and on, for copies of the button too.
#include "game/screens/button_helper.h"

#include "engine/events/event_system.h"
#include "engine/ui/button.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

namespace {

// Builds a canvas with one button, presses it by pointer input or by a direct Press(), and counts
// the click sounds that the audio recorder has logged. The recorder is not cleared between steps,
// so each expected count is a running total for the test. The number of onClick listeners is
// checked too, because a listener left over or added twice would show up as extra clicks later.
class ButtonHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio.Build(eng);
    eng.RegisterScene("Menu", [this](engine::Scene& s) {
      s.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
      engine::GameObject& canvas = s.CreateObject("Canvas");
      engine::RectTransform::Ensure(canvas);
      canvas.AddComponent<engine::Canvas>();
      button = &s.CreateObject("Play", &canvas);
      auto& rt = engine::RectTransform::Ensure(*button);
      // Anchors at one and three quarters with no extra size cover the middle half of the canvas
      // each way, so Tap's point hits the button on a 1080 x 1920 screen.
      rt.anchorMin({0.25f, 0.25f});
      rt.anchorMax({0.75f, 0.75f});
      rt.sizeDelta({0, 0});
      button->AddComponent<engine::Image>();
      button->AddComponent<engine::Button>();
      button->AddComponent<ButtonHelper>();
    });
    eng.LoadScene("Menu");
    eng.Tick(0.0f);
  }

  int Clicks() {
    int n = 0;
    for (const auto& e : engine::AudioSystem::Of(eng).recorder()->EventsOf(engine::AudioEvent::Kind::OneShot))
      n += e.clip == "button" ? 1 : 0;
    return n;
  }
  void Tap() {
    eng.input().PointerDown({1, 1}, engine::PointerButton::Left, {540, 960});
    eng.Tick(1.0f / 60);
    eng.input().PointerUp({1, 1}, {540, 960});
    eng.Tick(1.0f / 60);
  }

  engine::Engine eng;
  runtest::SoundRig audio;
  engine::GameObject* button = nullptr;
};

TEST_F(ButtonHelperTest, OnePressOneClickAlsoAfterBeingHiddenAndShownAgain) {
  Tap();
  EXPECT_EQ(Clicks(), 1);
  for (int i = 0; i < 3; ++i) {
    button->SetActive(false);
    eng.Tick(1.0f / 60);
    button->SetActive(true);
    eng.Tick(1.0f / 60);
  }
  Tap();
  EXPECT_EQ(Clicks(), 2);
  button->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(Clicks(), 3);
  EXPECT_EQ(button->GetComponent<engine::Button>()->onClick().Count(), 1);
}

TEST_F(ButtonHelperTest, ASwitchedOffHelperIsSilent) {
  auto* helper = button->GetComponent<ButtonHelper>();
  helper->enabled(false);
  Tap();
  EXPECT_EQ(Clicks(), 0);
  // Switching the helper off takes its listener away, so the toggling below must end with exactly
  // one.
  EXPECT_EQ(button->GetComponent<engine::Button>()->onClick().Count(), 0);
  helper->enabled(true);
  helper->enabled(false);
  helper->enabled(true);
  Tap();
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(ButtonHelperTest, ACopyOfTheButtonClicksOnceAndSoDoesTheOriginal) {
  engine::GameObject& copy = eng.Instantiate(*button, button->parent());
  copy.GetComponent<engine::Button>()->Press();
  EXPECT_EQ(Clicks(), 1);
  button->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(Clicks(), 2);
  // The original already had its listener when it was copied; the copy must not end up with two.
  EXPECT_EQ(copy.GetComponent<engine::Button>()->onClick().Count(), 1);
}

}  // namespace
