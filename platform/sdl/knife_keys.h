// Keys for both knives on a desktop: Left arrow, A or J hold the left knife; Right arrow, D or K hold the
// right one. They go through the same input a finger does: a pointer of the keyboard's own on that
// knife's half of the screen, down while any of its keys is held, so the game cannot tell them from a
// touch. Put it on an object of the project scene; it reads the keys in Update (the press reaches the
// knife's half at the next frame, as the autoplayer's do).
#pragma once

#include "engine/input/input.h"
#include "engine/scene/component.h"

namespace platform::sdl {

class KnifeKeys : public engine::ComponentOf<KnifeKeys> {
 public:
  static constexpr int64_t kKeysDevice = -2;  // beside engine::kMouseDevice; fingers 1 (right) and 2 (left)

  void Update() override;
  void OnDisable() override;                            // lets go of whatever it holds
  bool Holding(int lane) const { return held_[lane]; }  // lane 0 right, 1 left

 private:
  void Set(int lane, bool hold);
  bool held_[2] = {false, false};
};

}  // namespace platform::sdl
