// The root of a fruit copy: which fruit it is and its pieces. Cutting frees pieces one at a time
// (tag "Sliced", a free body); ReInitChildren puts them back so the copy can be laid again.
#pragma once

#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "game/level/sliceable_data.h"

#include <vector>

class Sliceable : public engine::ComponentOf<Sliceable> {
 public:
  SliceableData* data = nullptr;              // the fruit kind; a catalogue item, outlives the copy
  std::vector<engine::Rigidbody*> childrens;  // bodies of the pieces, direct children of this object

  SliceableData* Data() const { return data; }

  // Every "Sliced" piece becomes "Slice" again, kinematic, without gravity, at local (0, 0, 0) with no
  // rotation; other pieces stay as they are. The root is tagged "SliceParent". Velocities are kept.
  void ReInitChildren();

  // A copy lists the copy's own pieces.
  void OnCloned(const engine::CloneMap& map) override;
};
