// Putting a cut fruit back together.
#include "game/level/sliceable.h"

#include "engine/scene/game_object.h"
#include "game/core/const.h"

// Resets the cut pieces of a fruit and marks its root whole, which lets the pool hand the copy out
// again. Null entries are skipped, and pieces not tagged Sliced are left untouched.
void Sliceable::ReInitChildren() {
  for (engine::Rigidbody* body : childrens) {
    if (!body) continue;
    engine::GameObject& piece = body->gameObject();
    if (!piece.CompareTag(Const::TagSliced)) continue;
    piece.tag(Const::TagSlice);
    body->isKinematic = true;
    body->useGravity = false;
    piece.localPosition(glm::vec3(0.0f));
    piece.localRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  gameObject().tag(Const::TagSliceParent);
}

void Sliceable::OnCloned(const engine::CloneMap& map) {
  // Without this, resetting a clone would move the original's pieces.
  for (engine::Rigidbody*& body : childrens) body = map.MapComponent(body);
}
