// Desktop knife keys.
#include "platform/sdl/knife_keys.h"

#include "engine/engine.h"

namespace platform::sdl {

void KnifeKeys::Update() {
  const engine::Input& in = engine().input();
  Set(0, in.GetKey(engine::Key::Right) || in.GetKey(engine::Key::D) || in.GetKey(engine::Key::K));
  Set(1, in.GetKey(engine::Key::Left) || in.GetKey(engine::Key::A) || in.GetKey(engine::Key::J));
}

void KnifeKeys::OnDisable() {
  Set(0, false);
  Set(1, false);
}

void KnifeKeys::Set(int lane, bool hold) {
  engine::Input& in = engine().input();
  const engine::PointerId id{kKeysDevice, lane + 1};
  // A forced release (focus loss) may have let the pointer go already: follow the input's word.
  if (held_[lane] && !in.IsHeld(id)) held_[lane] = false;
  if (held_[lane] == hold) return;
  // Low on the knife's half, clear of the heads-up display at the top.
  const glm::vec2 at((lane == 0 ? 0.75f : 0.25f) * static_cast<float>(in.width()),
                     0.8f * static_cast<float>(in.height()));
  if (hold) {
    if (in.IsHeld(id)) return;
    in.PointerDown(id, engine::PointerButton::Left, at);
  } else {
    in.PointerUp(id, at);
  }
  held_[lane] = hold;
}

}  // namespace platform::sdl
