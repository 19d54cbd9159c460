// PCG32 (O'Neill): small state, good quality, identical on every compiler.
#include "engine/core/random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t Random::NextU32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value() {
  // 24 bits map exactly onto floats; dividing by 2^24 - 1 reaches both 0 and 1.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
  // Lemire's multiply-shift: unbiased enough for spans far below 2^32 and free of division.
  uint64_t pick = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(pick));
}

float Random::Range(float a, float b) {
  return a + (b - a) * Value();
}

glm::vec3 Random::InsideUnitSphere() {
  for (;;) {
    // One draw after the other in a fixed order (z, y, x: what GCC made of the three arguments this once
    // was), not as arguments: their order is the compiler's, and the browser's build took x first.
    const float z = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float x = Range(-1.0f, 1.0f);
    const glm::vec3 p(x, y, z);
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace engine
