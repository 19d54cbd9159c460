// The shared random source: a small, seedable generator whose draws are the same on every platform
// (desktop and web give the same sequence for the same seed).
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  void Seed(uint64_t seed);
  uint32_t NextU32();

  // Uniform in [0, 1], both ends included.
  float Value();
  // Integer in [a, b): b excluded; a when b <= a.
  int Range(int a, int b);
  // Float in [a, b], both ends included.
  float Range(float a, float b);
  // A point inside the unit sphere (radius <= 1), uniformly by volume.
  glm::vec3 InsideUnitSphere();

  // The generator's position in its sequence, for replay logs: equal states draw equal numbers.
  uint64_t StateWord() const { return state_ ^ (inc_ * 0x9E3779B97F4A7C15ull); }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

}  // namespace engine
