// The run's other models, built in the local frames of the level's templates: the wooden board and the
// metal block (standing on their origin, the size of their volumes), the finish line (centred on its
// origin: a chequered band across both lanes with posts and a banner), and one track segment (its top at
// y = 0, running `size.z` along +z from kTrackBehind behind its origin).
#pragma once

#include "platform/gles/mesh_data.h"

#include <glm/vec3.hpp>

namespace gles {

MeshData BuildBoardMesh(glm::vec3 size);
MeshData BuildMetalMesh(glm::vec3 size);
MeshData BuildFinishMesh(glm::vec3 size);
// A segment reaches this far behind its object: the track leaps a pair of segments ahead once the runner is
// half a segment and 10 units past them, and drawn from its origin a segment would leave a strip bare just
// behind the knives at each leap; 3 units back, the only gap left lies beyond the fog's end.
inline constexpr float kTrackBehind = 3.0f;
// White-ish, for a per-object tint: stripes across it every unit so that speed shows.
MeshData BuildTrackSegmentMesh(glm::vec3 size);

}  // namespace gles
