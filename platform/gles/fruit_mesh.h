// A fruit's pieces as meshes: the fruit's shape (spanning `size` with its bottom at the origin) cut into
// `pieces` slabs along z, the first at the back. Each slab is drawn in the body colour with its cut faces
// (the sides that face another slab) showing peel, pith and a lighter flesh, so that a piece flying off
// leaves the cut visible on both parts. Crowns and stems go with the slab under them.
#pragma once

#include "platform/gles/mesh_data.h"

#include <vector>

class SliceableData;

namespace gles {

// One mesh per piece, in the fruit root's frame (each piece sits at the root's origin). `coarse` builds
// the far version: the same slabs with fewer points (far fruit cover few pixels).
std::vector<MeshData> BuildFruitPieces(const SliceableData& fruit, bool coarse = false);

}  // namespace gles
