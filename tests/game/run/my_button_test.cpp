// Touch input: two fingers hold the two knives independently, each button selects itself only in its own
// dispatcher, both dispatchers process every frame, and only the primary button moves a knife.
#include "game/run/my_button.h"

#include "engine/core/log.h"
#include "engine/events/event_handlers.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

namespace {

using runtest::kLeftHalf;
using runtest::kRightHalf;
using runtest::RunWorld;

// Both fingers share device 1 and differ only in the second number, so presses must be told apart
// by the whole id.
engine::PointerId Finger(int64_t f) {
  return {1, f};
}

TEST(KnifeButtons, EachFingerHoldsAndLiftsOnlyItsOwnKnife) {
  RunWorld w;
  engine::Input& in = w.eng.input();
  engine::GameObject& right = w.main.button->gameObject();
  engine::GameObject& left = w.second.button->gameObject();
  ASSERT_EQ(w.main.button->player, w.main.player) << "taken from the provider";
  ASSERT_EQ(w.main.button->eventSystem, w.main.dispatcher);
  // Remembered before any input, because handling a press in a button's own dispatcher may change
  // the current one for a while. It is compared again after both presses.
  engine::EventSystem* current = engine::EventSystem::current(w.eng);

  // Input calls only queue the event; the knife reacts when the next frame lets the dispatchers
  // process it. That is why a Frame follows each press, move and lift before anything is checked.
  in.PointerDown(Finger(1), engine::PointerButton::Left, kRightHalf);
  w.Frame();
  EXPECT_TRUE(w.main.player->IsSlicing());
  EXPECT_FALSE(w.second.player->IsSlicing());
  in.PointerDown(Finger(2), engine::PointerButton::Left, kLeftHalf);
  w.Frame();
  EXPECT_TRUE(w.main.player->IsSlicing());
  EXPECT_TRUE(w.second.player->IsSlicing());
  // Both knives are down only now, so this is the first moment a double tap can be reported. It
  // ends as soon as either finger lifts.
  EXPECT_TRUE(w.score->DoubleTap());

  // Both dispatchers processed both presses; each button is selected in its own dispatcher only.
  EXPECT_EQ(w.main.dispatcher->PressedPointerCount(), 2);
  // A press is counted by both dispatchers even though it lands on one half, so a count of 2 in
  // each means that neither skipped the other's finger.
  EXPECT_EQ(w.second.dispatcher->PressedPointerCount(), 2);
  EXPECT_EQ(w.main.dispatcher->currentSelectedGameObject(), &right);
  EXPECT_EQ(w.second.dispatcher->currentSelectedGameObject(), &left);
  EXPECT_EQ(engine::EventSystem::current(w.eng), current) << "the current dispatcher is given back";

  in.PointerUp(Finger(1), kRightHalf);
  w.Frame();
  EXPECT_FALSE(w.main.player->IsSlicing());
  EXPECT_FALSE(w.main.anim->GetBool(Const::AnimStateSlice));
  EXPECT_TRUE(w.second.player->IsSlicing()) << "the other finger still holds its knife";
  EXPECT_FALSE(w.score->DoubleTap());

  // A finger that slides onto the other half still raises the knife it lowered.
  in.PointerMove(Finger(2), kRightHalf);
  // The finger now lies over the main knife's half. The knife lowered by the press stays down, and
  // the move alone must not lower the other one.
  w.Frame();
  EXPECT_TRUE(w.second.player->IsSlicing());
  EXPECT_FALSE(w.main.player->IsSlicing());
  // The lift happens over the right half but must reach the left button, where the press began.
  // Were it sent to the button under the finger, the second knife would stay down for good.
  in.PointerUp(Finger(2), kRightHalf);
  w.Frame();
  EXPECT_FALSE(w.second.player->IsSlicing());
  EXPECT_FALSE(w.main.player->IsSlicing());
  // Each lift must leave both dispatchers, not just the one whose button was held, or a stale
  // press would remain for the next touch.
  EXPECT_EQ(w.main.dispatcher->PressedPointerCount(), 0);
  EXPECT_EQ(w.second.dispatcher->PressedPointerCount(), 0);
}

TEST(KnifeButtons, OnlyThePrimaryButtonSelectsAndMovesTheKnife) {
  struct Case {
    engine::PointerButton button;
    bool acts;
  };
  for (Case c : {Case{engine::PointerButton::Left, true}, Case{engine::PointerButton::Right, false},
                 Case{engine::PointerButton::Middle, false}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    RunWorld w;
    engine::Input& in = w.eng.input();
    // Each mouse button gets a pointer id of its own, made from the button's number.
    const engine::PointerId mouse{engine::kMouseDevice, static_cast<int64_t>(c.button)};
    in.PointerDown(mouse, c.button, kRightHalf);
    w.Frame();
    EXPECT_EQ(w.main.player->IsSlicing(), c.acts);
    EXPECT_EQ(w.main.dispatcher->currentSelectedGameObject(),
              c.acts ? &w.main.button->gameObject() : nullptr);
    if (!c.acts) w.main.player->KnifeDown();  // held some other way: a non-primary up must not raise it
    in.PointerUp(mouse, kRightHalf);
    w.Frame();
    // After a primary press the lift raises the knife, so it ends up raised. In the other two
    // cases the knife was lowered by the direct call and has to stay lowered through the lift.
    EXPECT_EQ(w.main.player->IsSlicing(), !c.acts);
  }
}

TEST(KnifeButtons, ANonSelectableButtonStillLowersAndRaisesItsKnife) {
  struct Case {
    const char* what;
    bool interactable;
    engine::Selectable::NavigationMode navigation;
  };
  // Two separate reasons for the button not to be selected. Each case changes one setting and
  // keeps the other usable, so either alone must skip the selection and neither may block the
  // knife.
  const Case cases[] = {{"not interactable", false, engine::Selectable::NavigationMode::Automatic},
                        {"navigation off", true, engine::Selectable::NavigationMode::None}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    w.main.button->interactable(c.interactable);
    w.main.button->navigation(c.navigation);
    engine::Input& in = w.eng.input();
    in.PointerDown(Finger(1), engine::PointerButton::Left, kRightHalf);
    w.Frame();
    EXPECT_TRUE(w.main.player->IsSlicing());
    EXPECT_EQ(w.main.dispatcher->currentSelectedGameObject(), nullptr) << "only the selection is skipped";
    in.PointerUp(Finger(1), kRightHalf);
    w.Frame();
    EXPECT_FALSE(w.main.player->IsSlicing());
  }
}

// Selected, it asks the button to select itself again: in the middle of a selection change.
class SelectsButtonOnSelect : public engine::ComponentOf<SelectsButtonOnSelect>,
                              public engine::ISelectHandler {
 public:
  MyButton* button = nullptr;
  // Runs while the dispatcher is still switching its selection to this object, which is the moment
  // a nested Select has to be ignored.
  void OnSelect(engine::BaseEventData&) override { button->Select(); }
};

TEST(KnifeButtons, SelectUsesTheButtonsOwnDispatcherAndWaitsOutASelectionChange) {
  RunWorld w;
  engine::GameObject& right = w.main.button->gameObject();
  // Makes the wrong dispatcher current on purpose: a Select that went through the current one
  // would mark the button in the second knife's dispatcher.
  engine::EventSystem::current(w.eng, w.second.dispatcher);

  w.main.button->Select();
  EXPECT_EQ(w.main.dispatcher->currentSelectedGameObject(), &right);
  EXPECT_EQ(w.second.dispatcher->currentSelectedGameObject(), nullptr) << "not the current dispatcher";

  engine::GameObject& other = w.eng.activeScene()->CreateObject("Other");
  other.AddComponent<SelectsButtonOnSelect>().button = w.main.button;
  // Starts capturing before the change, so that a message logged from inside the nested Select
  // would be counted.
  engine::LogCapture log;
  // Selecting the other object triggers its OnSelect, which calls the button's Select. That call
  // must give up quietly, leaving the other object selected and nothing logged.
  w.main.dispatcher->SetSelectedGameObject(&other);
  EXPECT_EQ(w.main.dispatcher->currentSelectedGameObject(), &other);
  EXPECT_EQ(log.Count("SetSelectedGameObject called during a selection change"), 0);
}

}  // namespace
