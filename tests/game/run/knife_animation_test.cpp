// The knives' animator controller: which state the knife is in as it is held, hit, stopped, broken,
// revived and finishes, and the chop's strokes opening the blade at the "Slicing Speed".
#include "game/run/knife_animation.h"

#include "tests/game/run/run_world.h"
#include <gtest/gtest.h>

#include <functional>

namespace {

using runtest::RunWorld;

// The camera would reset the chop speed every 0.5 s; these tests set it themselves.
struct KnifeWorld : RunWorld {
  // The base constructor has already ticked the first frame, so the camera has set the chop speed
  // once; from here on only the test changes it.
  KnifeWorld() { camera->enabled(false); }
  const std::string& State() { return main.anim->CurrentStateName(); }
  // Adding 0.5 rounds to the nearest frame. A plain cast would drop a frame whenever the float
  // product lands just under a whole number, such as 5.9999 for 0.1 s.
  void Run(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

TEST(KnifeAnimation, TheChopOpensTheBladeOncePerStrokeAtTheSlicingSpeed) {
  struct Case {
    float slicingSpeed;
    int strokes;  // in 3 s: a 0.3 s stroke at speed 1
  };
  // The stroke time is 0.3 s divided by the speed: 1.5 gives 0.2 s and 15 strokes in 3 s, 0.6
  // gives 0.5 s and 6.
  for (Case c : {Case{1.5f, 15}, Case{1.0f, 10}, Case{0.6f, 6}}) {
    SCOPED_TRACE(c.slicingSpeed);
    KnifeWorld w;
    w.main.player->ChangeKnifeSpeed(c.slicingSpeed);
    w.main.player->KnifeDown();
    int openings = 0;
    bool wasOpen = false;
    for (int i = 0; i < 180; ++i) {
      w.Frame();
      const bool open = w.main.blade->enabled();
      // Counts only the change from shut to open, because the blade can stay open for several
      // frames of one stroke.
      openings += open && !wasOpen ? 1 : 0;
      wasOpen = open;
    }
    // One stroke of slack, since a stroke may straddle either end of the 3 s.
    EXPECT_NEAR(openings, c.strokes, 1);
    EXPECT_FALSE(w.second.blade->enabled()) << "the raised knife never opens";
  }
}

TEST(KnifeAnimation, TheStateFollowsHoldHitAliveBreakReviveAndFinish) {
  KnifeWorld w;
  Player& p = *w.main.player;
  engine::Animator& a = *w.main.anim;
  struct Step {
    const char* what;
    std::function<void()> act;
    float seconds;
    const char* state;
  };
  // The steps share one world and build on each other, so their order matters: each starts in the
  // state the previous one left.
  const Step steps[] = {
      {"at rest", [] {}, 0.1f, "Idle"},
      {"held", [&] { p.KnifeDown(); }, 0.1f, "Slice"},
      {"a board while held", [&] { a.SetTrigger(Const::AnimStateHit); }, 0.1f, "Hit"},
      {"the jolt over, still held", [] {}, 0.4f, "Slice"},
      {"raised", [&] { p.KnifeUp(); }, 0.1f, "Idle"},
      {"a board while raised", [&] { a.SetTrigger(Const::AnimStateHit); }, 0.1f, "Hit"},
      {"the jolt over, raised", [] {}, 0.4f, "Idle"},
      {"held while the run is lost",
       [&] {
         // Only the animator's flag is cleared, so the knife can be pressed while not alive. The
         // press is remembered: the next step sets the flag again and the chop starts without a
         // new press.
         a.SetBool(Const::AnimBoolAlive, false);
         p.KnifeDown();
       },
       0.2f, "Idle"},
      {"alive again", [&] { a.SetBool(Const::AnimBoolAlive, true); }, 0.1f, "Slice"},
      {"chopping when the other knife breaks", [&] { a.SetBool(Const::AnimBoolAlive, false); }, 0.1f, "Idle"},
      {"broken", [&] { a.SetTrigger(Const::AnimStateBreak); }, 0.1f, "Broken"},
      {"broken stays broken", [] {}, 1.0f, "Broken"},
      {"revived", [&] { p.Revive(); }, 0.1f, "Revive"},
      {"revived: raised until held again", [] {}, 0.4f, "Idle"},
      {"held again", [&] { p.KnifeDown(); }, 0.1f, "Slice"},
      {"finish", [&] { p.AnimOnFinish(); }, 0.1f, "Finish"},
      {"past the finish clip's shake", [] {}, 0.15f, "Finish"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    w.Run(s.seconds);
    EXPECT_EQ(w.State(), s.state);
  }
  // The shake starts at 0.2 s and runs down, so a value between the two bounds shows that the
  // event fired in an earlier frame and the shake is still fading.
  EXPECT_GT(w.shake->shakeDuration, 0.0f) << "the finish clip's event shook the camera";
  EXPECT_LT(w.shake->shakeDuration, 0.2f);
}

TEST(KnifeAnimation, AliveIsTrueByDefaultAndNothingIsHeld) {
  KnifeWorld w;
  for (engine::Animator* a : {w.main.anim, w.second.anim}) {
    EXPECT_TRUE(a->GetBool(Const::AnimBoolAlive));
    EXPECT_FALSE(a->GetBool(Const::AnimStateSlice));
    EXPECT_EQ(a->CurrentStateName(), "Idle");
  }
}

}  // namespace
