// The animator driven by real engine frames: parameters, transitions, speed, events, Play, clips on
// transforms and component floats, disabling, and copies.
#include "engine/animation/animator.h"

#include "engine/core/log.h"
#include "engine/engine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::ComponentOf;
using engine::Engine;
using engine::GameObject;
using engine::Keyframe;
using engine::LogCapture;
using engine::Scene;

// Drives an Animator through Engine::Tick and checks state names, normalised times, recorded event
// calls and the values written to objects. Most tests build an AnimatorController first, then hand
// it to the fixture's Load, which puts it on one object in a scene and runs a frame of zero
// length, so time starts at 0 when the checks begin. From there a test sets parameters or calls
// Play and steps whole frames; the effect of a parameter shows at the next step, while Play
// changes the state at once. A controller has to be complete before an animator gets it.
constexpr float kDt = 1.0f / 16;  // exact in binary: normalised times land on exact values

// Records the operations the animator's events call on its object, with the frame they came in.
class Receiver : public ComponentOf<Receiver> {
 public:
  // Grows over the whole test in call order; tests that check a second phase clear it first.
  std::vector<std::string> calls;
  std::function<void(std::string_view)> onCall;  // runs after recording
  // Answers true whatever the name is, so an event with an unexpected name is recorded like the
  // others and shows up in the comparison of the whole list. Recording comes before onCall, so a
  // callback that changes the animator's state still leaves its own event in the list.
  bool CallMethod(std::string_view name) override {
    calls.emplace_back(name);
    if (onCall) onCall(name);
    return true;
  }
};

// A UI-like component with one animatable float.
class Fader : public ComponentOf<Fader> {
 public:
  float alpha = 1.0f;
  // Maps a name to an index, with -1 for a name this component does not have. SetAnimatedValue
  // takes the same index, so a new animatable float needs a matching entry in both methods.
  int AnimatedProperty(std::string_view name) const override { return name == "alpha" ? 0 : -1; }
  void SetAnimatedValue(int property, float value) override {
    if (property == 0) alpha = value;
  }
};

// Length is in seconds. With a length of 1.0 at speed 1, a frame of kDt moves the normalised time
// by 1/16, which is where the frame counts in the tests come from.
std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop = false) {
  return std::make_shared<AnimationClip>(std::move(name), length, loop);
}

// The three pointers are null until Load has run, and they point at objects the scene made inside
// eng. Anything that uses them, such as a receiver callback or a Play call, therefore has to come
// after Load.
struct AnimFixture : ::testing::Test {
  Engine eng;
  GameObject* obj = nullptr;
  Animator* anim = nullptr;
  Receiver* receiver = nullptr;

  // Builds a scene with one animated object (and whatever `extra` adds), then runs the first frame (dt 0).
  void Load(std::shared_ptr<const AnimatorController> ctrl,
            std::function<void(Scene&, GameObject&)> extra = {}) {
    // The controller and the callback are captured by value because the engine keeps this builder
    // beyond the call that registers it. `extra` runs before the Animator is added, so the
    // children it creates already exist when the animator looks up the paths of its clips.
    eng.RegisterScene("Anim", [this, ctrl, extra](Scene& s) {
      obj = &s.CreateObject("Knife");
      if (extra) extra(s, *obj);
      anim = &obj->AddComponent<Animator>(ctrl);
      receiver = &obj->AddComponent<Receiver>();
    });
    eng.LoadScene("Anim");
    // A step of length 0 enters the default state without moving time on. Events at time 0 fire
    // here, so they are already in receiver->calls when Load returns.
    eng.Tick(0.0f);
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) eng.Tick(dt);
  }
  // Frames until the state changes (at most `limit`); answers how many it took.
  int FramesUntilStateLeaves(const std::string& state, int limit = 200) {
    // The count includes the step that leaves: a state that changes on the very next tick gives 1.
    // Running into the limit gives -1, which no expected frame count can equal, so a state that is
    // stuck fails the check instead of hanging the test.
    for (int n = 1; n <= limit; ++n) {
      eng.Tick(kDt);
      if (anim->CurrentStateName() != state) return n;
    }
    return -1;
  }
};

// --- parameters -------------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorParametersStartAtDefaultsAndRejectUnknownNamesAndKinds) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddBool("Alive", true).AddFloat("Slicing Speed", 0.8f).AddInt("Lane", 2).AddTrigger("Hit");
  ctrl->AddState("Idle", nullptr);
  Load(ctrl);
  EXPECT_TRUE(anim->GetBool("Alive"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Slicing Speed"), 0.8f);
  EXPECT_EQ(anim->GetInteger("Lane"), 2);
  // A trigger can be read with GetBool, which tells whether it is set. The transition tests use
  // this to see if a trigger was consumed.
  EXPECT_FALSE(anim->GetBool("Hit"));

  anim->SetBool("Alive", false);
  anim->SetFloat("Slicing Speed", 1.5f);
  anim->SetInteger("Lane", -1);
  anim->SetTrigger("Hit");
  EXPECT_FALSE(anim->GetBool("Alive"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Slicing Speed"), 1.5f);
  EXPECT_EQ(anim->GetInteger("Lane"), -1);
  EXPECT_TRUE(anim->GetBool("Hit"));
  anim->ResetTrigger("Hit");
  EXPECT_FALSE(anim->GetBool("Hit"));

  // Starts after the valid calls, so the total of three lines below belongs to the three rejected
  // setters, one line for each.
  LogCapture log;
  anim->SetBool("Missing", true);
  anim->SetFloat("Alive", 3.0f);  // a bool, not a float
  anim->SetTrigger("Lane");       // an int, not a trigger
  EXPECT_EQ(log.Count("no parameter \"Missing\""), 1);
  EXPECT_EQ(log.Count("parameter \"Alive\" is a bool"), 1);
  EXPECT_EQ(log.Count("parameter \"Lane\" is an int"), 1);
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_FALSE(anim->GetBool("Alive")) << "a rejected call changes nothing";
  EXPECT_EQ(anim->GetInteger("Lane"), -1);
}

// --- transitions ------------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorTriggerIsConsumedByTheTransitionThatUsesItAndOtherwiseStaysSet) {
  // The names "Hit" and "Idle" are used for states here, and "Hit" for a trigger as well;
  // parameters and states are looked up separately.
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddTrigger("Hit").AddTrigger("Break").AddBool("Alive", true);
  ctrl->AddState("Idle", Clip("idle", 1.0f, true));
  ctrl->AddState("Hit", Clip("hit", 0.5f));
  ctrl->AddState("Broken", Clip("broken", 0.5f));
  ctrl->AddTransition("Idle", "Hit").OnTrigger("Hit");
  ctrl->AddTransition("Hit", "Idle").ExitTime(1.0f);
  // "Break" is only heard while dead: set while alive it must wait.
  ctrl->AddAnyTransition("Broken").OnTrigger("Break").IfFalse("Alive");
  Load(ctrl);

  // The any-state transition has two conditions and both must hold. Alive is still true, so the
  // trigger alone does not move the animator and is not used up.
  anim->SetTrigger("Break");
  Frames(3);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  EXPECT_TRUE(anim->GetBool("Break")) << "an unused trigger stays set";

  anim->SetTrigger("Hit");
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Hit");
  EXPECT_FALSE(anim->GetBool("Hit")) << "taking the transition consumes its trigger";
  EXPECT_TRUE(anim->GetBool("Break"));

  // Break has been set since before the Hit transition. Making its second condition true is enough
  // to take the any-state transition from Hit, without setting the trigger again.
  anim->SetBool("Alive", false);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Broken");
  EXPECT_FALSE(anim->GetBool("Break"));
  Frames(5);
  EXPECT_EQ(anim->CurrentStateName(), "Broken") << "the trigger was consumed: no restart";

  // A reset trigger is gone before any step sees it.
  anim->SetBool("Alive", true);
  // Broken has no transition out, so Play is the way back to Idle. Break was consumed above and
  // cannot pull the animator away again.
  anim->Play("Idle");
  anim->SetTrigger("Hit");
  anim->ResetTrigger("Hit");
  Frames(2);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

// Runs one table of parameter settings against a single controller. Each case starts from the
// controller's defaults in Idle, applies its setter, steps one frame and compares the state that
// was reached.
TEST_F(AnimFixture, AnimatorConditionsOfEachKindChooseTheirTransition) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddBool("Slice").AddBool("Alive", true).AddFloat("Speed", 0.0f).AddInt("Lane", 0);
  for (const char* s : {"Idle", "Slice", "Dead", "Fast", "Back", "Lane3", "SliceLeft"})
    ctrl->AddState(s, Clip(s, 1.0f, true));
  // Order matters: the first that holds wins, so "SliceLeft" (two conditions) comes before "Slice".
  ctrl->AddTransition("Idle", "SliceLeft").IfTrue("Slice").IfEquals("Lane", 1);
  // With Slice true and Lane 1, this transition holds as well as the one before it, and the
  // earlier one wins. With Lane at its default 0, the earlier one fails and this one is taken.
  ctrl->AddTransition("Idle", "Slice").IfTrue("Slice");
  ctrl->AddTransition("Idle", "Dead").IfFalse("Alive");
  // The comparison is strict: Speed 1.5 leaves Idle, while exactly 1.0 stays, as the threshold
  // case below checks.
  ctrl->AddTransition("Idle", "Fast").IfGreater("Speed", 1.0f);
  ctrl->AddTransition("Idle", "Back").IfLess("Speed", -1.0f);
  ctrl->AddTransition("Idle", "Lane3").IfEquals("Lane", 3);

  struct Case {
    const char* name;
    std::function<void(Animator&)> set;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"nothing set", [](Animator&) {}, "Idle"},
      {"bool true", [](Animator& a) { a.SetBool("Slice", true); }, "Slice"},
      {"bool true and int equals",
       [](Animator& a) {
         a.SetBool("Slice", true);
         a.SetInteger("Lane", 1);
       },
       "SliceLeft"},
      {"bool false", [](Animator& a) { a.SetBool("Alive", false); }, "Dead"},
      {"float greater", [](Animator& a) { a.SetFloat("Speed", 1.5f); }, "Fast"},
      {"float at the threshold", [](Animator& a) { a.SetFloat("Speed", 1.0f); }, "Idle"},
      {"float less", [](Animator& a) { a.SetFloat("Speed", -2.0f); }, "Back"},
      {"int equals", [](Animator& a) { a.SetInteger("Lane", 3); }, "Lane3"},
      {"int differs", [](Animator& a) { a.SetInteger("Lane", 2); }, "Idle"},
  };
  Load(ctrl);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target states have no transitions back, so without this reset the second case that moves
    // would start from the wrong state and with the values of the case before it.
    anim->controller(ctrl);  // fresh defaults, back in Idle
    c.set(*anim);
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), c.expected);
  }
}

// Checks that the animator's own speed and the state's speed parameter multiply. Speeds of 2 and 2
// move a clip of 1 s by 4/16 per frame, so it is through in 4 frames.
TEST_F(AnimFixture, AnimatorExitTimeWaitsForTheEndAndTheSpeedParameterScalesIt) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddBool("Slice").AddFloat("Slicing Speed", 1.0f);
  ctrl->AddState("Idle", Clip("idle", 1.0f, true));
  ctrl->AddState("Slice", Clip("chop", 1.0f)).Speed("Slicing Speed");
  ctrl->AddTransition("Idle", "Slice").IfTrue("Slice");
  ctrl->AddTransition("Slice", "Idle").ExitTime(1.0f);
  Load(ctrl);

  struct Case {
    float slicingSpeed;
    float baseSpeed;  // the animator's own speed
    int frames;       // frames in "Slice": 1 s at speed 1 is 16 frames
  };
  for (Case c : {Case{1.0f, 1.0f, 16}, Case{2.0f, 1.0f, 8}, Case{0.5f, 1.0f, 32}, Case{2.0f, 2.0f, 4}}) {
    SCOPED_TRACE(testing::Message() << "slicing speed " << c.slicingSpeed << ", animator speed "
                                    << c.baseSpeed);
    anim->SetFloat("Slicing Speed", c.slicingSpeed);
    anim->speed = c.baseSpeed;
    // The frame that takes the transition also advances the new state. At speed 1 the state is at
    // 1/16 after Frames(1), 15 more frames bring it to 1.0, and the 16th leaves, which gives the
    // expected count of 16.
    anim->SetBool("Slice", true);
    Frames(1);
    ASSERT_EQ(anim->CurrentStateName(), "Slice");
    // Cleared while the slice plays, so that Idle does not start another one after the return and
    // the next case begins in Idle.
    anim->SetBool("Slice", false);
    // The step that reaches the exit time plays the last pose; the next one leaves.
    EXPECT_EQ(FramesUntilStateLeaves("Slice"), c.frames);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
  }
}

TEST_F(AnimFixture, AnimatorExitTimeOnALoopWaitsForTheNextPassWhenTheConditionComesLate) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddBool("Go");
  ctrl->AddState("Run", Clip("run", 1.0f, true));
  ctrl->AddState("Stop", nullptr);
  // Both parts are needed: the condition must hold and the exit time must be crossed. On a looping
  // clip the exit time comes round once per pass, here at 0.5, 1.5 and so on.
  ctrl->AddTransition("Run", "Stop").IfTrue("Go").ExitTime(0.5f);
  Load(ctrl);
  Frames(12);  // 0.75: past the exit time of this pass
  // A plain check for a time beyond 0.5 would leave on the next step and give 1. Waiting for the
  // next pass gives 12 frames from 0.75 to 1.5 and one more to leave.
  anim->SetBool("Go", true);
  // The next crossing is at 1.5: reached by frame 24, left at the step after it.
  EXPECT_EQ(FramesUntilStateLeaves("Run"), 13);
  EXPECT_EQ(anim->CurrentStateName(), "Stop");
}

TEST_F(AnimFixture, AnimatorAnyStateTransitionRestartsItsStateOnlyWhenAllowed) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddTrigger("Up").AddTrigger("Shake");
  ctrl->AddState("Idle", nullptr);
  ctrl->AddState("Up", Clip("up", 1.0f));
  ctrl->AddState("Shake", Clip("shake", 1.0f));
  ctrl->AddAnyTransition("Up").OnTrigger("Up");
  // The Up transition keeps the default, which lets it re-enter its own state. Turning that off
  // makes the transition unavailable while Shake is the current state, but leaves it open from the
  // others.
  ctrl->AddAnyTransition("Shake").OnTrigger("Shake").CanTransitionToSelf(false);
  Load(ctrl);

  anim->SetTrigger("Up");
  Frames(8);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.5f);
  // Set in the middle of the clip: the state restarts at 0 and then advances by the same frame, so
  // the time is 1/16, not 0 and not 9/16.
  anim->SetTrigger("Up");
  Frames(1);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 1.0f / 16) << "the score label's bounce replays";

  anim->SetTrigger("Shake");
  Frames(8);
  anim->SetTrigger("Shake");
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Shake");
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 9.0f / 16) << "no restart into itself";
  EXPECT_TRUE(anim->GetBool("Shake")) << "not taken, so not consumed";
}

// --- events -----------------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorEventsFireOncePerPassIncludingEntryAndLoopWrap) {
  auto loop = Clip("loop", 1.0f, true);
  loop->Event(0.0f, "Start").Event(0.5f, "Half");
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Loop", loop);
  Load(ctrl);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"Start"}) << "the entry fires the event at time 0";
  Frames(8);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Start", "Half"}));
  // The end of one pass and the start of the next are the same moment. The event at time 0
  // therefore fires once at 1.0, not once for the end and again for the start.
  Frames(8);  // 1.0: the wrap is the start of the second pass
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Start", "Half", "Start"}));
  // Covers 1.0 to 2.0, with Half at 1.5 and Start again at the wrap to the third pass.
  Frames(16);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Start", "Half", "Start", "Half", "Start"}));
}

TEST_F(AnimFixture, AnimatorBigStepsFireEveryEventTheyCrossInOrder) {
  auto chop = Clip("chop", 1.0f);
  chop->Event(0.3f, "ActivateKnife").Event(0.6f, "FinishShake").Event(1.0f, "End");
  auto spin = Clip("spin", 1.0f, true);
  spin->Event(0.25f, "A").Event(0.75f, "B");
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Chop", chop);
  ctrl->AddState("Spin", spin);
  Load(ctrl);

  // 12 times 1/16 is 0.75, so the first frame crosses 0.3 and 0.6 together. The second one goes
  // past the end and fires the event at 1.0, and the two after it add nothing.
  anim->speed = 12.0f;  // 0.75 of the clip per frame
  Frames(1);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ActivateKnife", "FinishShake"}));
  Frames(3);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ActivateKnife", "FinishShake", "End"}))
      << "a clip that does not loop fires its events once, however long it is held";

  receiver->calls.clear();
  anim->Play("Spin");
  // In running time the events lie at 0.25, 0.75 and 1.25 for the first step and at 1.75, 2.25 and
  // 2.75 for the second. The order inside a step follows that time, across the loop wraps.
  anim->speed = 24.0f;  // one and a half passes per frame
  Frames(2);            // 0 -> 1.5 -> 3.0: A B A | B A B
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));
}

TEST_F(AnimFixture, AnimatorEventThatChangesTheStateEndsTheOldStatesEvents) {
  auto intro = Clip("intro", 1.0f);
  // Both events sit at the same time, so a single step crosses them and the order in which they
  // were added decides. The first one leaves the state, which must drop the second although its
  // time has been reached.
  intro->Event(0.25f, "Jump").Event(0.25f, "NotAfterJump");
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Intro", intro);
  ctrl->AddState("Other", nullptr);
  Load(ctrl);
  // Calls Play from inside the step that is firing events. The animator has to notice the new
  // state before it goes on to the next event of the old clip.
  receiver->onCall = [this](std::string_view name) {
    if (name == "Jump") anim->Play("Other");
  };
  Frames(4);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"Jump"});
  EXPECT_EQ(anim->CurrentStateName(), "Other");
}

// --- Play -------------------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorPlayJumpsToAStateAndTimeAndRejectsUnknownStates) {
  auto coin = Clip("coin", 1.0f);
  coin->Event(0.1f, "Early").Event(0.25f, "AtStart").Event(0.5f, "Later");
  coin->LocalPosition("", {{0.0f, {0, 0, 0}}, {1.0f, {0, 4, 0}}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("Idle", nullptr);
  ctrl->AddState("ShopCoin", coin);
  Load(ctrl);

  // The name may carry the "Base Layer." prefix and still finds the state added as "ShopCoin". The
  // state and time can be read back right after the call, before a frame has run.
  anim->Play("Base Layer.ShopCoin", 0, 0.25f);
  EXPECT_EQ(anim->CurrentStateName(), "ShopCoin");
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);
  Frames(1);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"AtStart"})
      << "the entry time counts, earlier ones don't";
  // The frame moves on from the entry time: 0.25 plus 1/16 is 0.3125, and 4 times that is 1.25.
  EXPECT_FLOAT_EQ(obj->localPosition().y, 4.0f * (0.25f + kDt));

  LogCapture log;
  // An unknown state and an unknown layer each log one line and leave the state and its time as
  // they were.
  anim->Play("Nope");
  anim->Play("ShopCoin", 3);
  EXPECT_EQ(log.Count("no state \"Nope\""), 1);
  EXPECT_EQ(log.Count("no layer 3"), 1);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(anim->CurrentStateName(), "ShopCoin");
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f + kDt);

  // The shop's coin replays while the shop is hidden: taken at once, played when shown.
  obj->SetActive(false);
  receiver->calls.clear();
  // The jump is accepted on an inactive object, but its entry event waits. Three frames pass
  // without a call, then the first frame after reactivation fires AtStart from the requested time.
  anim->Play("ShopCoin", 0, 0.25f);
  Frames(3);
  EXPECT_TRUE(receiver->calls.empty());
  obj->SetActive(true);
  Frames(1);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"AtStart"});
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(AnimatorControllerDeathTest, BuilderMisuseStopsWithAMessageThatSaysWhatWentWrong) {
  // In this style the child process runs the test binary again from its start instead of
  // continuing from a plain fork, which is the more robust choice when the process may have other
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Gives each death check its own small controller, with a bool, a trigger and one state. The
  // wrong calls below are wrong against exactly these names: "Slice" is a bool, and "Speed" was
  // not added.
  auto build = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Slice").AddTrigger("Hit");
    c->AddState("Idle", nullptr);
    return c;
  };
  EXPECT_DEATH(build()->AddTransition("Idle", "Slise"), "no state of that name");
  EXPECT_DEATH(build()->AddTransition("Idle", "Idle").OnTrigger("Slice"), "OnTrigger needs a trigger");
  EXPECT_DEATH(build()->AddAnyTransition("Idle").IfTrue("Speed"), "no parameter of that name");
  EXPECT_DEATH(build()->AddState("Idle", nullptr), "already has a state of that name");
  // Handing the controller to an animator closes it for building. Several animators can share one
  // controller, so its states must not change under them.
  EXPECT_DEATH(
      {
        auto c = build();
        Animator a(c);
        c->AddState("Late", nullptr);
      },
      "finish building it before handing it to an animator");
  // A missing condition can be detected only at the handover, because conditions are chained on
  // after AddAnyTransition has returned.
  EXPECT_DEATH(
      {
        auto c = build();
        c->AddAnyTransition("Idle");
        Animator a(c);
      },
      "any-state transition needs a condition");
}

// --- clips on objects -------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorClipDrivesTransformsActiveFlagAndComponentFloatsOfChildren) {
  // Paths are relative to the animator's object: an empty path is the object itself, and a slash
  // goes down one level, as in "Panel/Title".
  auto show = Clip("show", 1.0f);
  show->LocalPosition("Blade", {{0.0f, {0, 0, 0}}, {1.0f, {0, 2, -4}}});
  show->LocalEuler("", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 90}}});
  show->LocalScale("Blade", {{0.0f, {1, 1, 1}}, {1.0f, {3, 3, 3}}});
  show->Float("Panel/Title", "alpha", {{0.0f, 0.0f}, {1.0f, 1.0f}});
  // Stays at the value of the last key passed. At 0.25 it is still 0, where blending would give
  // 0.5, and at 0.5 it switches to 1.
  show->Active("Glow", {{0.0f, 0.0f}, {0.5f, 1.0f}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddTrigger("Hide");
  ctrl->AddState("Show", show);
  ctrl->AddState("Hidden", nullptr);
  ctrl->AddTransition("Show", "Hidden").OnTrigger("Hide");

  GameObject* blade = nullptr;
  GameObject* glow = nullptr;
  Fader* title = nullptr;
  Load(ctrl, [&](Scene& s, GameObject& root) {
    blade = &s.CreateObject("Blade", &root);
    // A start value other than 0, so that putting back the found position can be told from a reset
    // to the origin. While Show plays, its position keys drive x to 0.
    blade->localPosition({0.5f, 0.0f, 0.0f});
    glow = &s.CreateObject("Glow", &root);
    GameObject& panel = s.CreateObject("Panel", &root);
    title = &s.CreateObject("Title", &panel).AddComponent<Fader>();
  });

  Frames(4);  // 0.25
  EXPECT_FLOAT_EQ(blade->localPosition().y, 0.5f);
  EXPECT_FLOAT_EQ(blade->localPosition().z, -1.0f);
  EXPECT_FLOAT_EQ(blade->localScale().x, 1.5f);
  EXPECT_FLOAT_EQ(title->alpha, 0.25f);
  EXPECT_FALSE(glow->activeSelf()) << "the active flag steps, it does not blend";
  Frames(4);  // 0.5
  EXPECT_TRUE(glow->activeSelf());
  glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(glm::abs(glm::dot(obj->localRotation(), expected)), 1.0f, 1e-5f);

  // A state that animates none of it puts back what the animator found when it bound.
  anim->SetTrigger("Hide");
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Hidden");
  EXPECT_FLOAT_EQ(blade->localPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(blade->localPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(blade->localScale().x, 1.0f);
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_NEAR(glm::abs(obj->localRotation().w), 1.0f, 1e-6f);
}

TEST_F(AnimFixture, AnimatorMissingPathIsReportedOnceAtBindingAndTheRestStillPlays) {
  auto clip = Clip("c", 1.0f, true);
  clip->LocalPosition("Gone", {{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 1}}});
  clip->Float("", "alpha", {{0.0f, 0.0f}, {1.0f, 1.0f}});  // no Fader on the object itself
  clip->Curve("Blade", engine::AnimatedChannel::PositionX, {{0.0f, 0.0f}, {1.0f, 8.0f}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddState("S", clip);
  GameObject* blade = nullptr;
  // Must exist before Load, because the clip is bound while Load runs and the reports would
  // otherwise be missed.
  LogCapture log;
  Load(ctrl, [&](Scene& s, GameObject& root) { blade = &s.CreateObject("Blade", &root); });
  // 20 frames are 1.25 passes, so the binding also survives a loop wrap without a second report.
  // Blade stands at 0.25 of its curve, which is 2.0.
  Frames(20);
  EXPECT_EQ(log.Count("animates \"Gone\""), 1) << "one line, at binding, not per frame";
  EXPECT_EQ(log.Count("animates \"alpha\""), 1);
  EXPECT_FLOAT_EQ(blade->localPosition().x, 8.0f * 0.25f);  // 1.25 passes
}

// --- enable, copies ---------------------------------------------------------------------------------

TEST_F(AnimFixture, AnimatorDisabledDoesNotAdvanceAndResumesWhereItStopped) {
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddTrigger("Idle");
  ctrl->AddState("Break", Clip("break", 1.0f));
  ctrl->AddState("Idle", Clip("idle", 1.0f, true));
  ctrl->AddAnyTransition("Idle").OnTrigger("Idle");
  Load(ctrl);
  Frames(4);
  anim->enabled(false);
  Frames(10);
  EXPECT_FLOAT_EQ(anim->NormalizedTime(), 0.25f);
  // Parameters can be set while the animator is disabled. The trigger is kept, and the first frame
  // after enabling takes the transition.
  anim->SetTrigger("Idle");  // the knife's revive sets its trigger around re-enabling
  EXPECT_EQ(anim->CurrentStateName(), "Break");
  anim->enabled(true);
  Frames(1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimFixture, AnimatorCopiesShareTheControllerButNotValuesAndDriveTheirOwnChildren) {
  auto lift = Clip("lift", 1.0f);
  lift->Curve("Blade", engine::AnimatedChannel::PositionY, {{0.0f, 0.0f}, {1.0f, 1.0f}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddBool("Slice").AddBool("Alive", true);
  ctrl->AddState("Idle", nullptr);
  ctrl->AddState("Lift", lift);
  ctrl->AddTransition("Idle", "Lift").IfTrue("Slice");
  Load(ctrl, [](Scene& s, GameObject& root) { s.CreateObject("Blade", &root); });

  // The template lives with the assets: never awake, never stepped.
  GameObject& knife = eng.assets().CreateObject("KnifeTemplate");
  GameObject& templateBlade = eng.assets().CreateObject("Blade", &knife);
  Animator& original = knife.AddComponent<Animator>(ctrl);
  // Changes a live value on the template so that it differs from the controller's default. A copy
  // that took over live values would read false below.
  original.SetBool("Alive", false);

  GameObject& a = eng.Instantiate(knife);
  GameObject& b = eng.Instantiate(knife);
  Animator* animA = a.GetComponent<Animator>();
  Animator* animB = b.GetComponent<Animator>();
  ASSERT_TRUE(animA && animB);
  EXPECT_EQ(animA->controller(), ctrl);
  EXPECT_EQ(animB->controller(), ctrl);
  EXPECT_TRUE(animA->GetBool("Alive")) << "a copy starts from the controller's defaults";

  animA->SetBool("Slice", true);
  Frames(8);  // the first step enters "Lift" and moves on with the other seven: half way
  EXPECT_FALSE(animB->GetBool("Slice"));
  EXPECT_EQ(animA->CurrentStateName(), "Lift");
  EXPECT_EQ(animB->CurrentStateName(), "Idle");
  // The path "Blade" is resolved below each copy's own object. Sharing a binding would move the
  // other copy's child or the template's, and both must stay at 0.
  EXPECT_FLOAT_EQ(a.FindChild("Blade")->localPosition().y, 0.5f);
  EXPECT_FLOAT_EQ(b.FindChild("Blade")->localPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(templateBlade.localPosition().y, 0.0f);
}

}  // namespace
