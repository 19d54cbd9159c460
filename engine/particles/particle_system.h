// Particle effects: bursts and a steady rate of simple point particles, simulated in world space in the
// engine's animation phase with the frame's DeltaTime. The renderer reads the live particles.
//
// Promises:
// - Particles start at the object's world position (within `radius` of it), heading along the object's
//   `direction` spread by the shape, and live in world space: moving the object later does not drag them.
// - Every random draw comes from the engine's shared random source, so a seed replays the same particles.
// - The particle store holds `maxParticles` from the moment the system wakes (or the first Play after
//   `maxParticles` grew); emission beyond it is dropped. Play and the steps allocate nothing after that.
// - Play() restarts the emission cycle and emits the burst at once, also while already playing (one burst
//   per call). Stop() ends emission; live particles run out their lifetime unless told to clear.
// - When the object is deactivated the system stops and its particles are cleared; with `playOnAwake` it
//   plays each time it becomes active.
#pragma once

#include "engine/scene/component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Random;

struct Particle {
  glm::vec3 position{0.0f};  // world
  glm::vec3 velocity{0.0f};  // world units per second
  glm::vec4 color{1.0f};     // RGBA, 0..1
  float size = 1.0f;         // world units
  float age = 0.0f;          // seconds since emission
  float lifetime = 1.0f;     // seconds; the particle goes when age reaches it
};

// A value drawn uniformly between two ends (both included) for each particle; a single value converts.
struct ParticleRange {
  float min = 1.0f;
  float max = 1.0f;
  ParticleRange() = default;
  ParticleRange(float value) : min(value), max(value) {}  // NOLINT: a constant is a range of one value
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleSystemSettings {
  enum class ColorMode : uint8_t {
    Color,      // every particle takes `startColor`
    TwoColors,  // each particle takes a colour between `startColorMin` and `startColorMax` (one blend factor)
  };
  enum class Shape : uint8_t {
    Cone,    // within `coneAngle` of `direction`
    Sphere,  // any direction
  };

  int maxParticles = 100;     // preallocated
  float duration = 1.0f;      // seconds of one emission cycle
  bool looping = false;       // start a new cycle (with its burst) when one ends
  bool playOnAwake = true;    // play each time the object becomes active
  int burstCount = 10;        // particles emitted at the start of each cycle
  float rateOverTime = 0.0f;  // particles per second during a cycle
  ColorMode startColorMode = ColorMode::Color;
  glm::vec4 startColor{1.0f};
  glm::vec4 startColorMin{1.0f};
  glm::vec4 startColorMax{1.0f};
  ParticleRange startLifetime{1.0f};  // seconds
  ParticleRange startSpeed{5.0f};     // world units per second
  ParticleRange startSize{0.1f};      // world units
  float gravityModifier = 0.0f;       // times the physics world's gravity
  Shape shape = Shape::Cone;
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's own axes
  float coneAngle = 25.0f;                // degrees from `direction`
  float radius = 0.0f;                    // particles start within this distance of the object
};

enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public ComponentOf<ParticleSystem>, public ParticleSystemSettings {
 public:
  ParticleSystem() = default;
  // Copies the settings; the copy starts with no particles and not playing.
  ParticleSystem(const ParticleSystem& other)
      : ComponentOf<ParticleSystem>(other), ParticleSystemSettings(other) {}

  void Play();
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Clear();          // removes the live particles; emission goes on if playing
  void Emit(int count);  // emits now, whether playing or not

  // Playing from Play() until Stop(), or until a cycle that does not loop has ended and its last
  // particle has gone.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // The live particles, in no particular order; valid until the next step, Play, Emit or Clear.
  std::span<const Particle> particles() const { return particles_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnAnimationUpdate() override;

  // Takes the particle store now (it is taken at the first wake otherwise): for a system that first
  // wakes during play.
  void Reserve();

 private:
  struct EmitFrame {  // the system's placement and its cone, the same for every particle of a burst
    glm::vec3 origin{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f}, a{0.0f}, b{0.0f};  // unit direction, and two unit vectors across it
    float capCos = 1.0f;                                 // cosine of the cone's half angle
  };
  void EmitOne(const EmitFrame& f, Random& rng);
  void Simulate(float dt);

  std::vector<Particle> particles_;  // the live ones; capacity is the preallocated store
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0.0f;  // seconds into the current cycle
  float emitCarry_ = 0.0f;  // fraction of a particle owed by the rate
};

}  // namespace engine
