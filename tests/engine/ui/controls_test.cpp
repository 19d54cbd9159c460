// Buttons and their press listeners, toggles, canvas groups, and the values animation clips drive.
#include "engine/events/event_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

#include "tests/engine/ui/ui_fixture.h"
#include <gtest/gtest.h>

namespace {

using namespace engine;
using uitest::Finger;

class ControlFixture : public uitest::UiFixture {
 public:
  ControlFixture() { canvasObject->AddComponent<EventSystem>(); }
  // Press and release are both queued before the one frame, so a single frame sees the whole
  // click. The default point is the middle of a 1080 by 1920 screen, which the full-size panels in
  // these tests cover.
  void Tap(glm::vec2 at = {540, 960}, int64_t finger = 1) {
    eng.input().PointerDown(Finger(finger), PointerButton::Left, at);
    eng.input().PointerUp(Finger(finger), at);
    Frame();
  }
};

TEST(UiButton, ListenersAddedRemovedAndChangedWhileRunning) {
  ControlFixture f;
  Button& button = f.ImagePanel("button", {0, 0}, {1, 1}).AddComponent<Button>();
  std::vector<std::string> heard;
  ListenerId a = button.AddListener([&] { heard.push_back("a"); });
  ListenerId b = button.AddListener([&] { heard.push_back("b"); });
  // Captured by reference, since the id is assigned only after AddListener has returned; the
  // listener reads it when it runs.
  ListenerId c = 0;
  c = button.AddListener([&] {
    heard.push_back("c");
    // Removing itself and adding another while the listeners run: the new one is first heard next time.
    button.RemoveListener(c);
    button.AddListener([&] { heard.push_back("d"); });
  });
  EXPECT_NE(a, b);
  EXPECT_TRUE(button.RemoveListener(b));
  EXPECT_FALSE(button.RemoveListener(b));
  f.Tap();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "c"}));
  heard.clear();
  f.Tap();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "d"}));
  // Left are a, which was there from the start, and d, added during the first tap; b was removed
  // by hand and c removed itself.
  EXPECT_EQ(button.onClick().Count(), 2);
}

TEST(UiButton, NonInteractableOrBlockedGroupRunsNoListeners) {
  ControlFixture f;
  // The button sits under a panel of its own so that a group on the parent can block it later.
  GameObject& panel = f.Panel("panel", {0, 0}, {1, 1});
  GameObject& object = f.ImagePanel("button", {0, 0}, {1, 1}, &panel);
  Button& button = object.AddComponent<Button>();
  int presses = 0;
  button.AddListener([&] { ++presses; });

  button.interactable(false);
  f.Tap();
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Disabled);
  button.interactable(true);
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  // The button's own flag is on again at this point, so what stops the press now comes from the
  // group above it.
  group.interactable(false);
  f.Tap();
  // IsInteractable takes the groups above into account as well as the button's own flag, unlike
  // the plain interactable getter.
  EXPECT_FALSE(button.IsInteractable());
  EXPECT_EQ(presses, 0);
  group.interactable(true);
  f.Tap();
  EXPECT_EQ(presses, 1);
}

TEST(UiButton, CopiesKeepSettingsButNotListeners) {
  ControlFixture f;
  GameObject& object = f.ImagePanel("button", {0, 0}, {1, 1});
  Button& button = object.AddComponent<Button>();
  button.interactable(false);
  button.navigation(Selectable::NavigationMode::None);
  // Gives the original one listener, so that a count of 0 on the copy shows it was left behind.
  button.AddListener([] {});
  GameObject& copy = f.eng.Instantiate(object, f.canvasObject);
  Button* copied = copy.GetComponent<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->interactable());
  EXPECT_EQ(copied->navigation(), Selectable::NavigationMode::None);
  EXPECT_EQ(copied->onClick().Count(), 0);
}

TEST(UiToggle, ListenersWithoutNotifyAndCheckMark) {
  ControlFixture f;
  GameObject& object = f.ImagePanel("toggle", {0, 0}, {1, 1});
  Toggle& toggle = object.AddComponent<Toggle>();
  Image& mark = f.Panel("mark", {0, 0}, {1, 1}, &object).AddComponent<Image>();
  // The mark covers the whole toggle and lies above it, so it is taken out of hit testing and the
  // tap lands on the toggle's own image.
  mark.raycastTarget(false);
  toggle.graphic(&mark);
  std::vector<bool> heard;
  toggle.onValueChanged().Add([&](bool on) { heard.push_back(on); });
  // Assigning the graphic already brings it in line with the toggle, which starts off.
  EXPECT_FALSE(mark.enabled());

  toggle.isOn(true);
  toggle.isOn(true);  // unchanged: not heard again
  EXPECT_TRUE(mark.enabled());
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(mark.enabled());
  f.Tap();  // a click flips it
  EXPECT_TRUE(toggle.isOn());
  toggle.interactable(false);
  f.Tap();
  EXPECT_TRUE(toggle.isOn());
  // One true comes from the first isOn(true) and one from the tap. The repeated set, the change
  // without notify and the tap on the disabled toggle add nothing.
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));

  // A copy's check mark is the copy's own.
  GameObject& copy = f.eng.Instantiate(object, f.canvasObject);
  Toggle* copied = copy.GetComponent<Toggle>();
  ASSERT_NE(copied, nullptr);
  // The reference to the child is redirected to the matching child in the copy; if it still
  // pointed at the original, switching the copy off would hide the original's mark.
  EXPECT_EQ(copied->graphic(), copy.FindChild("mark")->GetComponent<Image>());
  copied->isOn(false);
  EXPECT_TRUE(mark.enabled());
  EXPECT_FALSE(copied->graphic()->enabled());
}

TEST(UiCanvasGroup, AlphaMultipliesDownTheTree) {
  uitest::UiFixture f;
  GameObject& outer = f.Panel("outer", {0, 0}, {1, 1});
  GameObject& inner = f.Panel("inner", {0, 0}, {1, 1}, &outer);
  Image& image = f.Panel("image", {0, 0}, {1, 1}, &inner).AddComponent<Image>();
  image.color({1, 1, 1, 0.8f});
  outer.AddComponent<CanvasGroup>().alpha(0.5f);
  CanvasGroup& innerGroup = inner.AddComponent<CanvasGroup>();
  innerGroup.alpha(0.5f);
  // The image's own 0.8 times 0.5 from each of the two groups gives 0.2.
  EXPECT_NEAR(image.EffectiveAlpha(), 0.2f, 1e-6f);
  innerGroup.ignoreParentGroups(true);
  // The inner group still counts but cuts off the outer one: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(image.EffectiveAlpha(), 0.4f, 1e-6f);
  innerGroup.enabled(false);
  // A disabled group drops its alpha and its ignoreParentGroups flag together. The result is 0.4
  // as before, but the 0.5 now comes from the outer group; had the flag stayed in force, it would
  // be 0.8.
  EXPECT_NEAR(image.EffectiveAlpha(), 0.4f, 1e-6f);  // only the outer group counts now
}

TEST(UiAnimatedValues, ClipsDriveUiValuesByName) {
  uitest::UiFixture f;
  GameObject& o = f.Panel("o", {0, 0}, {1, 1});
  Image& image = o.AddComponent<Image>();
  CanvasGroup& group = o.AddComponent<CanvasGroup>();
  RectTransform& rt = *o.GetComponent<RectTransform>();
  Text& text = f.Panel("t", {0, 0}, {1, 1}).AddComponent<Text>();

  // Goes the way of a clip: look the name up once for an index, then set by index. A failed ASSERT
  // returns from this lambda alone, so a negative index is not passed on, while the calls after it
  // still run.
  auto drive = [](Component& c, const char* name, float value) {
    int p = c.AnimatedProperty(name);
    ASSERT_GE(p, 0) << name;
    c.SetAnimatedValue(p, value);
  };
  drive(image, "fillAmount", 0.25f);
  drive(image, "color.a", 0.5f);
  drive(image, "color.r", 0.1f);
  drive(group, "alpha", 0.3f);
  drive(rt, "anchoredPosition.y", 42);
  drive(text, "color.g", 0.7f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(image.color().w, 0.5f);
  EXPECT_FLOAT_EQ(image.color().x, 0.1f);
  EXPECT_FLOAT_EQ(group.alpha(), 0.3f);
  EXPECT_FLOAT_EQ(rt.anchoredPosition().y, 42);
  EXPECT_FLOAT_EQ(text.color().y, 0.7f);
  // An unknown name gives -1, and each component answers just for its own values even when both
  // sit on the same object.
  EXPECT_EQ(image.AnimatedProperty("alpha"), -1);  // the group's, not the image's
  EXPECT_EQ(group.AnimatedProperty("fillAmount"), -1);

  // Animated and set values stay in range.
  drive(image, "fillAmount", 1.5f);
  // The upper limit is tested through the animated path and the lower one through the setter, so
  // both ways in have to clamp.
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
  image.fillAmount(-2);
  EXPECT_FLOAT_EQ(image.fillAmount(), 0.0f);
  drive(group, "alpha", 2);
  EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

}  // namespace
