// Frame and physics time as components see it. Seconds throughout.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;  // physics tick
  static constexpr float kMaxDeltaTime = 0.1f;     // a longer frame is clamped (at most 0.1 s of physics)

  double time = 0;              // scaled time at the start of this frame
  double unscaledTime = 0;      // real time since start
  double fixedTime = 0;         // time of the current/last physics tick
  float deltaTime = 0;          // scaled, clamped frame time
  float unscaledDeltaTime = 0;  // real frame time, neither scaled nor clamped
  float timeScale = 1;
  int64_t frameCount = 0;
  bool inFixedStep = false;  // true while FixedUpdate and contacts run

  // What a component's per-step code should use: the tick length inside a physics step.
  float DeltaTime() const { return inFixedStep ? kFixedDeltaTime : deltaTime; }
};

}  // namespace engine
