// Routing of pointer events by the event system: per-pointer presses and releases with two fingers, clicks,
// cancels, what takes no presses, several event systems, selection and drags.
#include "engine/events/event_system.h"

#include "engine/core/log.h"
#include "engine/events/event_system_registry.h"
#include "engine/events/event_trigger.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

#include "tests/engine/ui/ui_fixture.h"
#include <gtest/gtest.h>

namespace {

using namespace engine;
using uitest::Finger;
using uitest::PointerProbe;
using Journal = std::vector<std::string>;

constexpr glm::vec2 kLeft{270, 960};
constexpr glm::vec2 kRight{810, 960};

// Runs the base processing while current, the way the game's side-by-side dispatchers do.
class SideBySideEventSystem : public ComponentOf<SideBySideEventSystem, EventSystem> {
 public:
  void Update() override {
    EventSystem* previous = EventSystem::current(engine());
    EventSystem::current(engine(), this);
    EventSystem::Update();
    EventSystem::current(engine(), previous);
  }
};

// A press-and-hold button like the game's: down/up/Select overridden without the base handling.
class HoldButton : public ComponentOf<HoldButton, Button> {
 public:
  EventSystem* own = nullptr;
  int downs = 0, ups = 0;
  void OnPointerDown(PointerEventData& e) override { Handle(e, downs); }
  void OnPointerUp(PointerEventData& e) override { Handle(e, ups); }
  void Select() override {
    if (own->alreadySelecting()) return;
    own->SetSelectedGameObject(&gameObject());
  }

 private:
  void Handle(PointerEventData& e, int& counter) {
    if (!e.IsPrimary()) return;
    if (IsInteractable() && navigation() != NavigationMode::None)
      own->SetSelectedGameObject(&gameObject(), &e);
    ++counter;
  }
};

class TwoHalves : public uitest::UiFixture {
 public:
  TwoHalves() {
    es = &canvasObject->AddComponent<EventSystem>();
    GameObject& l = ImagePanel("left", {0, 0}, {0.5f, 1});
    GameObject& r = ImagePanel("right", {0.5f, 0}, {1, 1});
    left = &l.AddComponent<PointerProbe>(&journal, "left");
    right = &r.AddComponent<PointerProbe>(&journal, "right");
  }
  EventSystem* es;
  PointerProbe* left;
  PointerProbe* right;
  Journal journal;
};

TEST(EventSystemTwoFingers, EachUpReachesTheButtonThatTookItsDown) {
  // The second finger's path decides where it is released: over its own button, over the other one, or
  // back over its own after sliding across.
  struct Case {
    const char* name;
    std::vector<glm::vec2> path;  // moves of finger 2 before its release at the last point
    bool click;
  };
  const Case cases[] = {
      {"release over own button", {kRight}, true},
      {"release over the other button", {kLeft}, false},
      {"slide across and back", {kLeft, kRight}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoHalves f;
    Input& in = f.eng.input();
    in.PointerDown(Finger(1), PointerButton::Left, kLeft);
    in.PointerDown(Finger(2), PointerButton::Left, kRight);
    f.Frame();
    EXPECT_EQ(f.journal, (Journal{"left.down f1", "right.down f2"}));
    f.journal.clear();

    for (glm::vec2 p : c.path) {
      in.PointerMove(Finger(2), p);
      f.Frame();
    }
    in.PointerUp(Finger(2), c.path.back());
    f.Frame();
    Journal expected{"right.up f2"};
    if (c.click) expected.push_back("right.click f2");
    EXPECT_EQ(f.journal, expected);
    f.journal.clear();

    // The first finger was held throughout and still releases on its own button.
    in.PointerUp(Finger(1), kLeft);
    f.Frame();
    EXPECT_EQ(f.journal, (Journal{"left.up f1", "left.click f1"}));
    EXPECT_EQ(f.es->PressedPointerCount(), 0);
  }
}

TEST(EventSystemTwoFingers, PressAndReleaseWithinOneFrameBothArrive) {
  TwoHalves f;
  Input& in = f.eng.input();
  in.PointerDown(Finger(1), PointerButton::Left, kLeft);
  in.PointerDown(Finger(2), PointerButton::Left, kRight);
  in.PointerUp(Finger(1), kLeft);
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"left.down f1", "right.down f2", "left.up f1", "left.click f1"}));
  EXPECT_EQ(f.es->PressedPointerCount(), 1);
}

TEST(EventSystemTwoFingers, CancelledTouchIsAnUpWithoutClick) {
  TwoHalves f;
  Input& in = f.eng.input();
  in.PointerDown(Finger(1), PointerButton::Left, kLeft);
  in.PointerDown(Finger(2), PointerButton::Left, kRight);
  f.Frame();
  f.journal.clear();
  in.PointerCancel(Finger(1));
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"left.up f1 cancelled"}));
  f.journal.clear();
  in.ReleaseAll();  // focus lost: the other finger too
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"right.up f2 cancelled"}));
}

TEST(EventSystemRouting, NonPrimaryMouseButtonSaysSoAndPressesNoButton) {
  uitest::UiFixture f;
  f.canvasObject->AddComponent<EventSystem>();
  GameObject& b = f.ImagePanel("button", {0, 0}, {1, 1});
  Journal journal;
  auto& probe = b.AddComponent<PointerProbe>(&journal, "b");
  auto& button = b.AddComponent<Button>();
  int presses = 0;
  button.AddListener([&] { ++presses; });

  Input& in = f.eng.input();
  const PointerId rightMouse{kMouseDevice, 1};
  in.PointerDown(rightMouse, PointerButton::Right, kLeft);
  f.Frame();
  EXPECT_EQ(probe.last.button, PointerButton::Right);
  EXPECT_FALSE(probe.last.IsPrimary());
  EXPECT_FALSE(probe.last.IsTouch());
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Highlighted);  // over it, not pressed
  EXPECT_EQ(EventSystem::current(f.eng)->currentSelectedGameObject(), nullptr);
  in.PointerUp(rightMouse, kLeft);
  f.Frame();
  EXPECT_EQ(journal, (Journal{"b.down f1 button1", "b.up f1 button1", "b.click f1 button1"}));
  EXPECT_EQ(presses, 0);

  // The primary button presses it, shows it pressed while held and selects it.
  const PointerId leftMouse{kMouseDevice, 0};
  in.PointerDown(leftMouse, PointerButton::Left, kLeft);
  f.Frame();
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_EQ(EventSystem::current(f.eng)->currentSelectedGameObject(), &b);
  in.PointerUp(leftMouse, kLeft);
  f.Frame();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(button.currentSelectionState(), Selectable::SelectionState::Selected);
}

TEST(EventSystemRouting, DownGoesUpTheHierarchyToTheFirstHandler) {
  uitest::UiFixture f;
  EventSystem& es = f.canvasObject->AddComponent<EventSystem>();
  Journal journal;
  GameObject& button = f.ImagePanel("button", {0, 0}, {1, 1});
  button.AddComponent<PointerProbe>(&journal, "button");
  GameObject& label = f.Panel("label", {0, 0}, {1, 1}, &button);
  label.AddComponent<Text>();  // a raycast target with no handler of its own
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
  f.Frame();
  EXPECT_EQ(journal, (Journal{"button.down f1"}));
  const PointerEventData* held = es.FindPointer(Finger(1));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->pointerPress.get(), &button);
  EXPECT_EQ(held->rawPointerPress.get(), &label);
}

TEST(EventSystemRouting, TriggerListenersHearThePointerAndWhere) {
  uitest::UiFixture f;
  f.canvasObject->AddComponent<EventSystem>();
  auto& trigger = f.ImagePanel("panel", {0, 0}, {1, 1}).AddComponent<EventTrigger>();
  std::vector<std::string> heard;
  auto note = [&](const char* what) {
    return [&heard, what](PointerEventData& e) {
      heard.push_back(what + std::to_string(static_cast<int>(e.position.x)));
    };
  };
  trigger.onPointerDown().Add(note("down "));
  trigger.onPointerUp().Add(note("up "));
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, {0, 100});
  f.eng.input().PointerUp(Finger(1), {30, 100});
  f.Frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"down 0", "up 30"}));
}

TEST(EventSystemRouting, WhatTakesNoPresses) {
  // A front element over a back one: each way of switching the front off lets the press reach the back.
  struct Case {
    const char* name;
    void (*apply)(GameObject& front);
  };
  const Case cases[] = {
      {"front object inactive", [](GameObject& o) { o.SetActive(false); }},
      {"parent inactive", [](GameObject& o) { o.parent()->SetActive(false); }},
      {"canvas group does not block raycasts",
       [](GameObject& o) { o.parent()->AddComponent<CanvasGroup>().blocksRaycasts(false); }},
      {"image not a raycast target", [](GameObject& o) { o.GetComponent<Image>()->raycastTarget(false); }},
      {"image disabled", [](GameObject& o) { o.GetComponent<Image>()->enabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uitest::UiFixture f;
    f.canvasObject->AddComponent<EventSystem>();
    Journal journal;
    f.ImagePanel("back", {0, 0}, {1, 1}).AddComponent<PointerProbe>(&journal, "back");
    GameObject& holder = f.Panel("holder", {0, 0}, {1, 1});
    GameObject& front = f.ImagePanel("front", {0, 0}, {1, 1}, &holder);
    front.AddComponent<PointerProbe>(&journal, "front");

    f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
    f.Frame();
    ASSERT_EQ(journal, (Journal{"front.down f1"}));  // later siblings are on top
    f.eng.input().PointerUp(Finger(1), kLeft);
    f.Frame();
    journal.clear();

    c.apply(front);
    f.eng.input().PointerDown(Finger(2), PointerButton::Left, kLeft);
    f.Frame();
    EXPECT_EQ(journal, (Journal{"back.down f2"}));
  }
}

TEST(EventSystemRouting, HigherCanvasSortOrderIsOnTop) {
  uitest::UiFixture f;
  f.canvasObject->AddComponent<EventSystem>();
  Journal journal;
  f.ImagePanel("main", {0, 0}, {1, 1}).AddComponent<PointerProbe>(&journal, "main");
  GameObject& overlay = f.scene->CreateObject("Overlay");
  RectTransform::Ensure(overlay);
  overlay.AddComponent<Canvas>().sortingOrder(-1);  // made later but drawn below
  f.ImagePanel("overlay", {0, 0}, {1, 1}, &overlay).AddComponent<PointerProbe>(&journal, "overlay");
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
  f.Frame();
  f.canvas->sortingOrder(-2);
  f.eng.input().PointerDown(Finger(2), PointerButton::Left, kLeft);
  f.Frame();
  EXPECT_EQ(journal, (Journal{"main.down f1", "overlay.down f2"}));
}

TEST(EventSystemCurrent, OnlyTheCurrentPlainSystemProcesses) {
  TwoHalves f;  // its event system is enabled first: the current one
  EventSystem& other = f.scene->CreateObject("other").AddComponent<EventSystem>();
  ASSERT_EQ(EventSystem::current(f.eng), f.es);
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"left.down f1"}));
  EXPECT_EQ(other.PressedPointerCount(), 0);

  // Once the first one is switched off, the other becomes current; the held finger is unknown to it.
  f.es->enabled(false);
  EXPECT_EQ(EventSystem::current(f.eng), &other);
  f.journal.clear();
  f.eng.input().PointerUp(Finger(1), kLeft);
  f.eng.input().PointerDown(Finger(2), PointerButton::Left, kRight);
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"right.down f2"}));
  EXPECT_EQ(other.PressedPointerCount(), 1);
}

TEST(EventSystemCurrent, SideBySideSystemsEachProcessTheSameFrame) {
  TwoHalves f;  // a plain, current event system...
  EventSystem& a = f.scene->CreateObject("a").AddComponent<SideBySideEventSystem>();  // ...and two that
  EventSystem& b =
      f.scene->CreateObject("b").AddComponent<SideBySideEventSystem>();           // make themselves current
  EventSystem& idle = f.scene->CreateObject("idle").AddComponent<EventSystem>();  // plain, never current

  Input& in = f.eng.input();
  in.PointerDown(Finger(1), PointerButton::Left, kLeft);
  in.PointerDown(Finger(2), PointerButton::Left, kRight);
  f.Frame();
  EXPECT_EQ(EventSystem::current(f.eng), f.es);  // each put the previous one back
  EXPECT_EQ(f.es->PressedPointerCount(), 2);
  EXPECT_EQ(a.PressedPointerCount(), 2);
  EXPECT_EQ(b.PressedPointerCount(), 2);
  EXPECT_EQ(idle.PressedPointerCount(), 0);
  EXPECT_EQ(f.journal, (Journal{"left.down f1", "right.down f2", "left.down f1", "right.down f2",
                                "left.down f1", "right.down f2"}));
  f.journal.clear();
  in.PointerUp(Finger(2), kLeft);  // released over the other half
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"right.up f2", "right.up f2", "right.up f2"}));
  EXPECT_EQ(a.PressedPointerCount(), 1);
}

TEST(EventSystemCurrent, RegistriesArePerEngine) {
  uitest::UiFixture one, two;
  EventSystem& es1 = one.canvasObject->AddComponent<EventSystem>();
  EventSystem& es2 = two.canvasObject->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::current(one.eng), &es1);
  EXPECT_EQ(EventSystem::current(two.eng), &es2);
}

TEST(EventSystemHoldButtons, OverridesSkipPressedStateAndSelectInOwnSystem) {
  uitest::UiFixture f;
  auto& esLeft = f.scene->CreateObject("esLeft").AddComponent<SideBySideEventSystem>();
  auto& esRight = f.scene->CreateObject("esRight").AddComponent<SideBySideEventSystem>();
  auto& left = f.ImagePanel("left", {0, 0}, {0.5f, 1}).AddComponent<HoldButton>();
  auto& right = f.ImagePanel("right", {0.5f, 0}, {1, 1}).AddComponent<HoldButton>();
  left.own = &esLeft;
  right.own = &esRight;
  int leftClicks = 0;
  left.AddListener([&] { ++leftClicks; });

  Input& in = f.eng.input();
  in.PointerDown(Finger(1), PointerButton::Left, kRight);
  f.Frame();
  in.PointerDown(Finger(2), PointerButton::Left, kLeft);
  f.Frame();
  // Each press reaches its button through both dispatchers.
  EXPECT_EQ(right.downs, 2);
  EXPECT_EQ(left.downs, 2);
  // No pressed state from the base; each selected only in its own dispatcher.
  EXPECT_NE(left.currentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_EQ(esLeft.currentSelectedGameObject(), &left.gameObject());
  EXPECT_EQ(esRight.currentSelectedGameObject(), &right.gameObject());

  in.PointerUp(Finger(1), kRight);
  f.Frame();
  EXPECT_EQ(right.ups, 2);
  EXPECT_EQ(left.ups, 0);  // the other finger still holds the left knife

  // Made non-interactable it still hears presses; only the selection step is skipped.
  esLeft.SetSelectedGameObject(nullptr);
  left.interactable(false);
  in.PointerUp(Finger(2), kLeft);
  f.Frame();
  EXPECT_EQ(left.ups, 2);
  EXPECT_EQ(esLeft.currentSelectedGameObject(), nullptr);
  EXPECT_EQ(leftClicks, 0);  // the base click still needs an interactable button

  left.interactable(true);
  left.Select();
  EXPECT_EQ(esLeft.currentSelectedGameObject(), &left.gameObject());
}

TEST(EventSystemLifecycle, DisabledSystemForgetsPressesWithoutUps) {
  TwoHalves f;
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
  f.Frame();
  f.es->enabled(false);
  f.eng.input().PointerUp(Finger(1), kLeft);
  f.Frame();
  f.es->enabled(true);
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"left.down f1"}));
  EXPECT_EQ(f.es->PressedPointerCount(), 0);
}

TEST(EventSystemLifecycle, MissedUpIsFinishedWhenTheFingerComesDownAgain) {
  // The plain system is not current while the finger lifts; when the finger id comes down again the old
  // press ends (up, no click) before the new one starts, so no button stays held.
  TwoHalves f;
  EventSystem& front = f.scene->CreateObject("front").AddComponent<EventSystem>();
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kLeft);
  f.Frame();
  EventSystem::current(f.eng, &front);
  f.eng.input().PointerUp(Finger(1), kLeft);
  f.Frame();
  EventSystem::current(f.eng, f.es);
  f.journal.clear();
  f.eng.input().PointerDown(Finger(1), PointerButton::Left, kRight);
  f.Frame();
  EXPECT_EQ(f.journal, (Journal{"left.up f1 cancelled", "right.down f1"}));
}

class SelectProbe : public ComponentOf<SelectProbe>, public ISelectHandler, public IDeselectHandler {
 public:
  explicit SelectProbe(Journal* j) : journal(j) {}
  void OnSelect(BaseEventData& e) override {
    journal->push_back(gameObject().name() + ".select" +
                       (e.eventSystem()->alreadySelecting() ? " during" : ""));
    // Selecting again from inside a selection change is refused.
    e.eventSystem()->SetSelectedGameObject(nullptr);
  }
  void OnDeselect(BaseEventData&) override { journal->push_back(gameObject().name() + ".deselect"); }
  Journal* journal;
};

TEST(EventSystemSelection, DeselectsOldSelectsNewAndRefusesNestedChanges) {
  uitest::UiFixture f;
  EventSystem& es = f.canvasObject->AddComponent<EventSystem>();
  Journal journal;
  GameObject& a = f.Panel("a", {0, 0}, {1, 1});
  a.AddComponent<SelectProbe>(&journal);
  GameObject& b = f.Panel("b", {0, 0}, {1, 1});
  b.AddComponent<SelectProbe>(&journal);
  LogCapture log;
  es.SetSelectedGameObject(&a);
  es.SetSelectedGameObject(&b);
  es.SetSelectedGameObject(&b);  // no change: nothing sent
  EXPECT_EQ(journal, (Journal{"a.select during", "a.deselect", "b.select during"}));
  EXPECT_EQ(es.currentSelectedGameObject(), &b);
  EXPECT_FALSE(es.alreadySelecting());
  EXPECT_EQ(log.Count("during a selection change"), 2);
}

TEST(EventSystemDrag, DragOnScrollViewTakesThePressFromTheCellBelow) {
  uitest::UiFixture f;
  f.canvasObject->AddComponent<EventSystem>();
  GameObject& view = f.ImagePanel("view", {0, 0}, {1, 1});
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = f.Panel("content", {0, 1}, {1, 1}, &view);
  auto& contentRect = *content.GetComponent<RectTransform>();
  contentRect.pivot({0.5f, 1});
  contentRect.sizeDelta({0, 4000});
  scroll.content(&contentRect);
  Journal journal;
  GameObject& cell = f.ImagePanel("cell", {0, 0}, {1, 1}, &content);
  cell.AddComponent<PointerProbe>(&journal, "cell");

  Input& in = f.eng.input();
  in.PointerDown(Finger(1), PointerButton::Left, {540, 1500});
  in.PointerMove(Finger(1), {540, 1495});  // under the drag threshold: still a press
  f.Frame();
  EXPECT_EQ(journal, (Journal{"cell.down f1"}));
  EXPECT_FALSE(scroll.dragging());
  in.PointerMove(Finger(1), {540, 1000});  // the finger moves up by 500 px
  f.Frame();
  EXPECT_EQ(journal, (Journal{"cell.down f1", "cell.up f1"}));
  EXPECT_TRUE(scroll.dragging());
  EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, 500.0f);
  in.PointerUp(Finger(1), {540, 1000});
  f.Frame();
  EXPECT_EQ(journal, (Journal{"cell.down f1", "cell.up f1"}));  // no second up, no click
  EXPECT_FALSE(scroll.dragging());
}

}  // namespace
