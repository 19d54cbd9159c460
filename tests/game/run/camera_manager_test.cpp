// The run camera: the rig's motion and the knives' chop speed from the run speed, a shop halting both, the
// speed lines on rage changes only, shakes replacing each other, and the shake's rest position and fallback.
#include "game/run/camera_manager.h"

#include "engine/core/log.h"

#include "tests/game/run/run_world.h"
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using BrenvoLibs::Config;
using runtest::RunWorld;

// Runs a RunWorld frame by frame and checks how the camera side reacts to run speed, shop stops,
// rage and shakes. Tests of motion use FixedSpeedWorld and ticks of 0.02 s, then read the rig's
// position and the speed parameter of the knives' animators. Tests of shakes and speed lines step
// the world with its default frames or fire rage directly. The run speed is static in SpeedHelper,
// so a test can change it in mid-run and the camera picks it up.
constexpr float kTick = engine::Time::kFixedDeltaTime;  // frames of one physics tick each

float ChopSpeed(const runtest::KnifeParts& k) {
  return k.anim->GetFloat(Const::AnimSlicingSpeed);
}

// A world whose run speed stays as the test sets it (the combo does not drive it).
struct FixedSpeedWorld : RunWorld {
  explicit FixedSpeedWorld(float speed) {
    // With the score left on, a later update from the combo would overwrite the speed set below.
    score->enabled(false);
    SpeedHelper::OnContinue(speed);
  }
  void Ticks(int n) { Frames(n, kTick); }
};

TEST(CameraManager, TheRigMovesAtTheRunSpeedAndTheChopSpeedFollowsEveryHalfSecond) {
  struct Case {
    float runSpeed;
    float chop;  // 0.2 x run speed within [0.6, 1.5]
  };
  // Speeds 3 and 7.5 land on the limits themselves, 0.6 and 1.5. Speed 1 would give 0.2 and speed
  // 8 would give 1.6, so both are clamped.
  for (Case c :
       {Case{1, 0.6f}, Case{3, 0.6f}, Case{4.5f, 0.9f}, Case{5, 1.0f}, Case{7.5f, 1.5f}, Case{8, 1.5f}}) {
    SCOPED_TRACE(c.runSpeed);
    FixedSpeedWorld w(c.runSpeed);
    const float z0 = w.rig->position().z;
    // 24 ticks make 0.48 s and two more make 0.52 s. The checks avoid tick 25, where rounding
    // could decide whether 0.5 s is reached.
    w.Ticks(24);
    EXPECT_FLOAT_EQ(ChopSpeed(w.main), 0.8f) << "the first frame's value until 0.5 s have passed";
    w.Ticks(2);
    EXPECT_FLOAT_EQ(ChopSpeed(w.main), c.chop);
    EXPECT_FLOAT_EQ(ChopSpeed(w.second), c.chop);
    EXPECT_NEAR(w.rig->position().z - z0, c.runSpeed * kTick * 26, 1e-4f);
    EXPECT_EQ(w.rig->position().x, 0.0f);
    EXPECT_EQ(w.rig->position().y, 0.0f);
  }
}

TEST(CameraManager, AChangedRunSpeedReachesTheChopAtTheNextHalfSecond) {
  FixedSpeedWorld w(5);
  w.Ticks(26);
  ASSERT_FLOAT_EQ(ChopSpeed(w.main), 1.0f);
  SpeedHelper::OnContinue(7.5f);
  // 0.4 s more is too short for the next update; the 6 ticks after it bring the wait to 0.52 s.
  w.Ticks(20);
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 1.0f);
  w.Ticks(6);
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 1.5f);
  EXPECT_FLOAT_EQ(ChopSpeed(w.second), 1.5f);
}

TEST(CameraManager, AShopStopsTheRigAtOnceAndFreezesTheChopSpeedUntilItCloses) {
  FixedSpeedWorld w(5);
  w.Ticks(10);  // 0.2 s towards the next chop speed
  w.camera->OnStopRunCamera(true);
  const float z = w.rig->position().z;
  // Changing the speed during the stop tells the cases apart: a chop recomputed now would be 0.2 x
  // 7.5 = 1.5 instead of 0.8.
  SpeedHelper::OnContinue(7.5f);
  w.Ticks(40);
  EXPECT_EQ(w.rig->position().z, z);
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 0.8f) << "frozen, though 0.5 s have passed";

  w.camera->OnStopRunCamera(false);
  w.Ticks(1);
  EXPECT_NEAR(w.rig->position().z - z, 7.5f * kTick, 1e-5f) << "resumes at the current run speed";
  w.Ticks(13);  // 0.2 + 0.28 s counted
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 0.8f) << "the count went on where it stopped";
  w.Ticks(2);
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 1.5f);

  // A stopped run (speed 0) stands still too.
  SpeedHelper::OnGameOver();
  const float z2 = w.rig->position().z;
  w.Ticks(30);
  EXPECT_EQ(w.rig->position().z, z2);
  // 30 ticks are 0.6 s, enough for an update, and speed 0 would clamp to 0.6. The old 1.5 shows
  // that the chop is not recomputed while the run stands still.
  EXPECT_FLOAT_EQ(ChopSpeed(w.main), 1.5f);
}

TEST(CameraManager, ANewShakeReplacesTheRestOfTheOld) {
  struct Case {
    const char* what;
    float first, second;
  };
  for (Case c :
       {Case{"a hit during a hit restarts it", 0.5f, 0.5f}, Case{"a finish shake shortens it", 0.5f, 0.2f},
        Case{"a hit lengthens a finish shake", 0.2f, 0.5f}}) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    w.camera->Shake(c.first);
    w.Frames(6);  // 0.1 s of it
    EXPECT_NEAR(w.shake->shakeDuration, c.first - 0.1f, 1e-4f);
    w.camera->Shake(c.second);
    // In the second case 0.4 s are left when 0.2 s is asked for. The result is 0.2, neither the
    // sum 0.6 nor the longer of the two.
    EXPECT_FLOAT_EQ(w.shake->shakeDuration, c.second) << "durations do not add up";
  }
}

TEST(CameraManager, RageShowsTheSpeedLinesAndOnlyAChangeTogglesThem) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "speed lines enabled" : "speed lines disabled in the scene");
    runtest::Options o;
    o.enableSpeedParticles = enabled;
    RunWorld w(o);
    engine::GameObject& lines = w.speedLines->gameObject();
    struct Step {
      bool active;
      bool on;  // afterwards: shown and playing
    };
    // The repeated values check that a second equal event changes nothing, and the last step
    // leaves rage on so that OnLost has lines to switch off.
    const Step steps[] = {{false, false}, {true, true},   {true, true},
                          {false, false}, {false, false}, {true, true}};
    for (const Step& s : steps) {
      w.FireRage(s.active);
      EXPECT_EQ(w.camera->SpeedLinesOn(), s.on);
      EXPECT_EQ(lines.activeSelf(), s.on);
      EXPECT_EQ(w.speedLines->isPlaying(), s.on);
    }
    w.score->OnLost();
    EXPECT_FALSE(lines.activeSelf());
    EXPECT_FALSE(w.speedLines->isPlaying());
  }
}

TEST(CameraManager, TheSpeedLinesAsTheSceneStartsThem) {
  for (bool enabled : {true, false}) {
    runtest::Options o;
    o.enableSpeedParticles = enabled;
    o.speedLinesShown = true;
    RunWorld w(o);
    // speedLinesShown makes the scene begin with the lines showing; with enableSpeedParticles off,
    // start-up hides and stops them.
    EXPECT_EQ(w.speedLines->gameObject().activeSelf(), enabled);
    EXPECT_EQ(w.speedLines->isPlaying(), enabled);
    EXPECT_FALSE(w.camera->SpeedLinesOn()) << "not switched on by rage";
  }
}

TEST(CameraShake, TheRestPositionIsTakenOnEnableAndKeptWhileNoShakeRuns) {
  RunWorld w;
  engine::GameObject& node = *w.shakeNode;
  const glm::vec3 rest = node.localPosition();
  node.localPosition({1, 1, 1});
  w.Frame();
  EXPECT_EQ(node.localPosition(), rest) << "put back every frame while no shake runs";

  w.shake->enabled(false);
  node.localPosition({2, 2, 2});
  w.Frame();
  EXPECT_EQ(node.localPosition(), glm::vec3(2, 2, 2)) << "a disabled effect leaves the node alone";
  w.shake->enabled(true);
  EXPECT_EQ(w.shake->RestPosition(), glm::vec3(2, 2, 2));
  w.Frame();
  EXPECT_EQ(node.localPosition(), glm::vec3(2, 2, 2));

  w.camera->Shake(0.5f);
  bool moved = false;
  // 29 frames of 1/60 s stay just under the 0.5 s shake. The two after the loop take it past the
  // end, where the duration stops at exactly 0.
  for (int i = 0; i < 29; ++i) {
    w.Frame();
    const float off = glm::distance(node.localPosition(), glm::vec3(2, 2, 2));
    moved = moved || off > 0;
    EXPECT_LE(off, w.shake->shakeAmount * 0.5f + 1e-5f) << "within amount x duration of the rest position";
  }
  EXPECT_TRUE(moved);
  EXPECT_GT(w.shake->shakeDuration, 0.0f);
  w.Frames(2);
  EXPECT_EQ(w.shake->shakeDuration, 0.0f);
  EXPECT_EQ(node.localPosition(), glm::vec3(2, 2, 2)) << "back at rest when the shake has run out";
}

TEST(CameraShake, WithoutItsNodeItWarnsAndShakesTheMainCamera) {
  struct Case {
    const char* what;
    bool setNode, setMainCamera;
    bool warns;
  };
  const Case cases[] = {
      {"node set", true, false, false},
      {"main camera given", false, true, true},
      {"nothing set: the scene's main camera", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunWorld w;
    engine::Scene& s = *w.eng.activeScene();
    engine::GameObject& camera = *s.Find("MainCamera");
    engine::GameObject& own = s.CreateObject("OwnNode");
    engine::GameObject& given = s.CreateObject("GivenCamera");
    engine::GameObject& holder = s.CreateObject("Shake");
    holder.SetActive(false);  // set the fields before it wakes
    auto& shake = holder.AddComponent<CameraShake>();
    if (c.setNode) shake.camTransform = &own;
    if (c.setMainCamera) shake.mainCamera = &given;
    // Capture starts before the holder wakes, because the warning is logged on waking. RunWorld's
    // own shake woke earlier and is not counted.
    engine::LogCapture log;
    holder.SetActive(true);
    EXPECT_EQ(log.Count("[CameraShake] camTransform no assigned! Will be taken the MainCamera's transform."),
              c.warns ? 1 : 0);
    // A set node wins, then the given camera, then the scene's main camera.
    engine::GameObject& expected = c.setNode ? own : c.setMainCamera ? given : camera;
    EXPECT_EQ(shake.camTransform, &expected);
    const glm::vec3 rest = expected.localPosition();
    shake.Shake(0.5f);
    w.Frame();
    EXPECT_NE(expected.localPosition(), rest);
  }
}

}  // namespace
