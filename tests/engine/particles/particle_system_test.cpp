// Particle effects driven by real engine frames: bursts, colours, lifetime, gravity, stopping, world space,
// the preallocated store and reproducible draws.
#include "engine/particles/particle_system.h"

#include "engine/engine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using engine::Engine;
using engine::EngineOptions;
using engine::GameObject;
using engine::Particle;
using engine::ParticleStopBehavior;
using engine::ParticleSystem;
using engine::Scene;

// A power of two, so frame times add up exactly in float: 4 frames are 0.25 s and 8 are 0.5 s. The
// tests that check a lifetime or cycle boundary count on this.
constexpr float kStepDt = 1.0f / 16;

// Each test gets its own engine with a fixed seed, so the random draws repeat from run to run. obj
// and ps stay null until Load has run the scene callback, so a test calls Load before touching
// them.
struct ParticleFixture : ::testing::Test {
  Engine eng{EngineOptions{7}};
  GameObject* obj = nullptr;
  ParticleSystem* ps = nullptr;

  // One object at `position` with a system set up by `setup`; the first frame (dt 0) has run.
  void Load(const std::function<void(ParticleSystem&)>& setup, glm::vec3 position = glm::vec3(0.0f)) {
    // setup and position are captured by value, since the engine keeps this callback beyond the
    // expression that registers it.
    eng.RegisterScene("P", [this, setup, position](Scene& s) {
      obj = &s.CreateObject("Juice");
      obj->localPosition(position);
      ps = &obj->AddComponent<ParticleSystem>();
      // Switched off before setup runs, so a test decides when to call Play, while setup can still
      // turn it back on.
      ps->playOnAwake = false;
      setup(*ps);
    });
    eng.LoadScene("P");
    // A zero step brings the scene up without ageing anything, so the later frame counts start
    // from time 0.
    eng.Tick(0.0f);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Tick(kStepDt);
  }
};

TEST_F(ParticleFixture, ParticleBurstGivesNLiveParticlesWithColoursBetweenTheTwoEnds) {
  const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
  Load(
      [&](ParticleSystem& p) {
        p.burstCount = 40;
        p.startColorMode = ParticleSystem::ColorMode::TwoColors;
        p.startColorMin = red;
        p.startColorMax = blue;
      },
      {1, 2, 3});
  ps->Play();
  // The burst comes out inside Play itself; no frame has run in between.
  ASSERT_EQ(ps->particleCount(), 40);
  EXPECT_TRUE(ps->isPlaying());
  float lowest = 1, highest = 0;
  // Blue is 0 at the red end and 1 at the blue end, so it gives the blend factor back. With t =
  // 0.4 the colour must be (0.6, 0, 0.4, 0.8).
  for (const Particle& p : ps->particles()) {
    // One blend factor for all channels: the colour lies on the segment from red to blue.
    float t = p.color.z;  // rgba as xyzw
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    EXPECT_NEAR(p.color.x, 1.0f - t, 1e-5f);
    EXPECT_EQ(p.color.y, 0.0f);
    EXPECT_NEAR(p.color.w, 1.0f - 0.5f * t, 1e-5f);
    EXPECT_EQ(p.position, glm::vec3(1, 2, 3)) << "emitted from the object's world position";
    lowest = std::min(lowest, t);
    highest = std::max(highest, t);
  }
  EXPECT_GT(highest - lowest, 0.5f) << "each particle draws its own colour";

  ps->startColorMode = ParticleSystem::ColorMode::Color;
  ps->startColor = {0, 1, 0, 1};
  // Without this the two-colour particles would still be alive and fail the single-colour check
  // below.
  ps->Clear();
  ps->Play();
  for (const Particle& p : ps->particles()) EXPECT_EQ(p.color, glm::vec4(0, 1, 0, 1));
}

TEST_F(ParticleFixture, ParticlesDieAfterTheirLifetimeAndThePlayEndsWithTheLast) {
  Load([](ParticleSystem& p) {
    p.burstCount = 30;
    p.duration = 0.25f;
    p.startLifetime = {0.25f, 0.5f};
  });
  ps->Play();
  Frames(3);  // 0.1875: younger than any lifetime
  EXPECT_EQ(ps->particleCount(), 30);
  Frames(3);  // 0.375: some went, some are left
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LT(ps->particleCount(), 30);
  for (const Particle& p : ps->particles()) EXPECT_LT(p.age, p.lifetime);
  // A play that runs out by itself counts as playing until its last particle dies, even after
  // emission has ended.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting()) << "the cycle of 0.25 s is over";
  // The longest possible lifetime is 0.5 s, and a particle is gone once its age reaches its
  // lifetime.
  Frames(2);  // 0.5: all gone
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, ParticleGravityModifierPullsThemDown) {
  Load([](ParticleSystem& p) {
    p.burstCount = 5;
    p.startLifetime = 10.0f;
    p.startSpeed = 0.0f;
    p.gravityModifier = 0.5f;
  });
  ps->Play();
  // 16 frames make 1 s, so the speed is 9.81 * 0.5 = 4.905 downwards. The exact fall would be
  // about 2.45; stepping gives about 2.3 or 2.6 depending on whether position or velocity is
  // updated first, and the bound of -2 admits both.
  Frames(16);
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
    EXPECT_LT(p.position.y, -2.0f);
    EXPECT_EQ(p.position.x, 0.0f);
  }
  // The modifier is read while simulating, not stored at emission, so changing it affects
  // particles already in flight. They keep the velocity gained so far.
  ps->gravityModifier = 0.0f;
  glm::vec3 before = ps->particles()[0].position;
  glm::vec3 velocity = ps->particles()[0].velocity;
  Frames(1);
  EXPECT_NEAR(glm::length(ps->particles()[0].position - (before + velocity * kStepDt)), 0.0f, 1e-5f)
      << "no pull: a line";
}

TEST_F(ParticleFixture, ParticleStopKeepsTheLiveOnesAndEndsEmissionUnlessToldToClear) {
  Load([](ParticleSystem& p) {
    p.burstCount = 10;
    p.rateOverTime = 32.0f;
    p.looping = true;
    p.startLifetime = 5.0f;
  });
  ps->Play();
  Frames(4);  // 32/s for 0.25 s: 8 more
  EXPECT_EQ(ps->particleCount(), 18);
  ps->Stop();
  // Unlike a play that runs out, an explicit Stop ends isPlaying at once, although 18 particles
  // are still alive.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  // 1.25 s more takes even the youngest past age 1, while the oldest reaches 1.5 s, well below the
  // 5 s lifetime.
  Frames(20);  // beyond a cycle: no new burst, no rate
  EXPECT_EQ(ps->particleCount(), 18);
  for (const Particle& p : ps->particles()) EXPECT_GT(p.age, 1.0f) << "live ones go on being simulated";
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, ParticleLoopBurstsEachCycleAndRateFillsBetween) {
  Load([](ParticleSystem& p) {
    p.burstCount = 3;
    p.rateOverTime = 8.0f;
    p.duration = 0.5f;
    p.looping = true;
    p.startLifetime = 10.0f;
  });
  ps->Play();
  // At 8 per second a frame is worth half a particle, so the fraction has to carry over between
  // frames to reach 8. The burst at exactly 1 s is included.
  Frames(16);  // two cycles: three bursts (the start, 0.5 s, 1 s) and 8 from the rate
  EXPECT_EQ(ps->particleCount(), 3 * 3 + 8);
}

TEST_F(ParticleFixture, ParticlesLiveInWorldSpaceAndHeadWithinTheConeOfTheObjectsAxis) {
  Load(
      [](ParticleSystem& p) {
        p.burstCount = 50;
        p.startLifetime = 10.0f;
        p.startSpeed = {2.0f, 4.0f};
        p.coneAngle = 30.0f;
      },
      {0, 1, 0});
  // Turned a quarter about z: its up axis points along -x.
  obj->localRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  // The rotation must be set before this call, because directions are drawn as the burst is
  // emitted.
  ps->Play();
  const glm::vec3 axis(-1, 0, 0);
  float widest = 0;
  for (const Particle& p : ps->particles()) {
    float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 2.0f - 1e-4f);
    EXPECT_LE(speed, 4.0f + 1e-4f);
    // Rounding can push the dot product slightly past 1, where acos returns NaN; the clamp
    // prevents that.
    float angle = glm::degrees(std::acos(std::clamp(glm::dot(p.velocity / speed, axis), -1.0f, 1.0f)));
    EXPECT_LE(angle, 30.0f + 1e-3f);
    widest = std::max(widest, angle);
  }
  EXPECT_GT(widest, 15.0f) << "they spread over the cone";

  std::vector<glm::vec3> start;
  // Expected positions one frame ahead, in a straight line as no gravity is set. Matching by index
  // works because nothing dies or is emitted during that frame.
  for (const Particle& p : ps->particles()) start.push_back(p.position + p.velocity * kStepDt);
  obj->localPosition({50, 50, 50});  // moving the emitter leaves emitted particles where they are
  Frames(1);
  for (size_t i = 0; i < start.size(); ++i)
    EXPECT_NEAR(glm::length(ps->particles()[i].position - start[i]), 0.0f, 1e-5f);
}

TEST_F(ParticleFixture, ParticleStoreIsPreallocatedCapsEmissionAndIsNotReallocatedByPlay) {
  Load([](ParticleSystem& p) {
    p.maxParticles = 16;
    p.burstCount = 40;
    p.startLifetime = 0.125f;
  });
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 16);
  const Particle* store = ps->particles().data();
  // Three frames (0.1875 s) outlast the 0.125 s lifetime, so each round empties the store and Play
  // refills it. An unchanged data pointer shows the same memory is reused.
  for (int i = 0; i < 10; ++i) {
    Frames(3);
    ps->Play();
    EXPECT_EQ(ps->particles().data(), store);
  }
  EXPECT_EQ(ps->particleCount(), 16);
}

TEST_F(ParticleFixture, ParticlePlayOnAwakePlaysOnActivationAndDeactivationClears) {
  Load([](ParticleSystem& p) {
    p.playOnAwake = true;
    p.burstCount = 6;
    p.startLifetime = 10.0f;
  });
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 6);
  obj->SetActive(false);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  obj->SetActive(true);
  // Reactivation plays afresh: 6 again, not 12, since deactivation dropped the first burst.
  EXPECT_EQ(ps->particleCount(), 6);
}

// The same seed gives the same particles; another seed gives others.
std::vector<Particle> RunWithSeed(uint64_t seed) {
  // A new engine for each run, so no random state carries over from an earlier one.
  Engine eng{EngineOptions{seed}};
  ParticleSystem* ps = nullptr;
  eng.RegisterScene("P", [&](Scene& s) {
    ps = &s.CreateObject("Juice").AddComponent<ParticleSystem>();
    ps->burstCount = 12;
    ps->shape = ParticleSystem::Shape::Sphere;
    ps->startSpeed = {1.0f, 3.0f};
    ps->startSize = {0.1f, 0.3f};
    ps->startLifetime = {1.0f, 2.0f};
    ps->gravityModifier = 1.0f;
    ps->radius = 0.5f;
    ps->startColorMode = ParticleSystem::ColorMode::TwoColors;
    ps->startColorMin = {1, 1, 0, 1};
    ps->startColorMax = {0, 1, 1, 1};
  });
  eng.LoadScene("P");
  // Nothing calls Play here; the system starts by itself because playOnAwake is left at its
  // default. Ten frames are 0.625 s, less than the shortest lifetime of 1 s, so all 12 particles
  // survive to be compared.
  for (int i = 0; i < 10; ++i) eng.Tick(kStepDt);
  // Copied out, because the engine and its particles are destroyed on return.
  return {ps->particles().begin(), ps->particles().end()};
}

// Compares exactly and in order, with no tolerance: equal seeds must repeat the same draws and the
// same arithmetic. The size check comes first so that indexing b stays in range.
bool Same(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].velocity != b[i].velocity || a[i].color != b[i].color ||
        a[i].size != b[i].size || a[i].lifetime != b[i].lifetime || a[i].age != b[i].age)
      return false;
  return true;
}

TEST(ParticleDeterminism, SameSeedSameParticles) {
  std::vector<Particle> first = RunWithSeed(42);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_TRUE(Same(first, RunWithSeed(42)));
  EXPECT_FALSE(Same(first, RunWithSeed(43)));
}

}  // namespace
