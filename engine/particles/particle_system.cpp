// Particle effects: emission (burst, rate, shape, start values) and the per-frame simulation.
#include "engine/particles/particle_system.h"

#include "engine/core/assert.h"
#include "engine/engine.h"
#include "engine/scene/game_object.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Emits particles into a capped store and moves them each animation step. Play resets the cycle
// and emits a burst; Simulate then ages and moves the live particles, emits what the rate owes and
// starts new cycles or ends emission. Burst and rate both go through Emit, which works out the
// placement and cone once and calls EmitOne until the count or maxParticles is reached.
constexpr float kPi = 3.14159265358979f;

// Two unit vectors at right angles to `axis` (a unit vector) and to each other.
void Perpendiculars(const glm::vec3& axis, glm::vec3& a, glm::vec3& b) {
  // The helper must not be nearly parallel to the axis: for axis (1, 0, 0) a helper along x gives
  // a zero cross product, which cannot be normalized.
  glm::vec3 helper = std::fabs(axis.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  a = glm::normalize(glm::cross(axis, helper));
  b = glm::cross(axis, a);
}

}  // namespace

void ParticleSystem::Reserve() {
  if (maxParticles < 0) maxParticles = 0;
  if (particles_.capacity() < static_cast<size_t>(maxParticles))
    particles_.reserve(static_cast<size_t>(maxParticles));
}

void ParticleSystem::Awake() {
  Reserve();
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Stop(ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Play() {
  // When looping, Simulate takes cycleTime_ modulo duration, which is not a number for 0.
  ENGINE_ASSERT(!looping || duration > 0.0f, "ParticleSystem: a looping system needs a duration above 0");
  Reserve();
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0.0f;
  emitCarry_ = 0.0f;
  Emit(burstCount);
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  emitting_ = false;
  // Simulate does not look at this flag, so particles that were not cleared keep moving and
  // ageing.
  playing_ = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  Reserve();
  // What every particle of the burst shares, worked out once.
  EmitFrame f;
  f.origin = gameObject().position();
  f.rotation = gameObject().rotation();
  const float len = glm::length(direction);
  // A direction of almost no length falls back to straight up instead of dividing by zero.
  f.axis = len > 1e-6f ? direction / len : glm::vec3(0.0f, 1.0f, 0.0f);
  if (shape != Shape::Sphere) {
    f.capCos = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    Perpendiculars(f.axis, f.a, f.b);
  }
  Random& rng = engine().random();
  for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne(f, rng);
}

// The draws come from the engine's shared source, so changing their order or number changes what a
// seed produces from here on.
void ParticleSystem::EmitOne(const EmitFrame& f, Random& rng) {
  Particle p;
  p.lifetime = rng.Range(startLifetime.min, startLifetime.max);
  const float speed = rng.Range(startSpeed.min, startSpeed.max);
  p.size = rng.Range(startSize.min, startSize.max);
  if (startColorMode == ColorMode::TwoColors) {
    p.color = glm::mix(startColorMin, startColorMax, rng.Value());
  } else {
    p.color = startColor;
  }

  const glm::vec3& axis = f.axis;
  glm::vec3 heading = axis;
  if (shape == Shape::Sphere) {
    // A point too near the centre gives no reliable direction and is drawn again; after eight such
    // draws the heading stays on the axis.
    for (int tries = 0; tries < 8; ++tries) {
      glm::vec3 v = rng.InsideUnitSphere();
      float l = glm::length(v);
      if (l > 1e-3f) {
        heading = v / l;
        break;
      }
    }
  } else {
    // Uniform over the spherical cap within coneAngle of the axis.
    const float cosTheta = 1.0f - rng.Value() * (1.0f - f.capCos);
    // For a coneAngle of 60, capCos is 0.5; a draw of 0.5 gives cosTheta 0.75 and sinTheta about
    // 0.66. The max keeps rounding from putting a negative number under the root.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = 2.0f * kPi * rng.Value();
    heading = axis * cosTheta + (f.a * std::cos(phi) + f.b * std::sin(phi)) * sinTheta;
  }
  p.velocity = f.rotation * heading * speed;
  p.position = f.origin;
  if (radius > 0.0f) p.position += rng.InsideUnitSphere() * radius;
  particles_.push_back(p);  // within the reserved store: no allocation
}

void ParticleSystem::OnAnimationUpdate() {
  Simulate(time().DeltaTime());
}

// Existing particles move before new ones are emitted, so a new particle stays at its start until
// the next step.
void ParticleSystem::Simulate(float dt) {
  const glm::vec3 pull = engine().physics().gravity * gravityModifier * dt;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, and i stays put so that it is checked too. This is why
      // the order is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += pull;
    p.position += p.velocity * dt;
    ++i;
  }
  if (emitting_) {
    cycleTime_ += dt;
    if (rateOverTime > 0.0f) {
      // The fraction carries over: 10 per second with steps of 0.25 owes 2.5, emits 2 and keeps
      // 0.5, then emits 3.
      emitCarry_ += rateOverTime * dt;
      const int owed = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(owed);
      Emit(owed);
    }
    if (cycleTime_ >= duration) {
      if (looping) {
        // A frame longer than a cycle starts at most a few; a run of tiny cycles can't stall the frame.
        for (int n = 0; n < 4 && cycleTime_ >= duration; ++n) {
          cycleTime_ -= duration;
          Emit(burstCount);
        }
        // Whole cycles beyond the fourth are dropped without their bursts; only the position
        // within the cycle is kept.
        if (cycleTime_ >= duration) cycleTime_ = std::fmod(cycleTime_, duration);
      } else {
        emitting_ = false;
      }
    }
  }
  // A finished system counts as playing until its last particle has gone.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
