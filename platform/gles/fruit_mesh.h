// A fruit's pieces as meshes: the fruit's shape (spanning `size` with its bottom at the origin) cut into
// `pieces` slabs along z, the first at the back. Each slab is drawn in the body colour with its cut faces
// (the sides that face another slab) showing peel, pith and a lighter flesh, so that a piece flying off
// leaves the cut visible on both parts. Crowns and stems go with the slab under them.
#pragma once

#include "engine/render/scene_view.h"
#include "platform/gles/mesh_data.h"

#include <vector>

namespace gles {

// Levels of detail, 0 the finest: the same slabs with fewer points around and along (far fruit cover
// few pixels). kFruitDetailRadius[level] is the least radius on screen, in pixels, a fruit drawn at that
// level has; below the last it takes the coarsest.
// The outline strays from the true shape by radius * (1 - cos(pi / points around)): 0.8 to 0.9 pixels at
// each coarser level's largest radius (44 pixels at 16 points, 24 at 12, 12 at 8), which multisampling
// smooths; an outline nearer by half a pixel cost the frame a few percent more in triangles.
inline constexpr int kFruitDetailLevels = 4;
inline constexpr float kFruitDetailRadius[kFruitDetailLevels - 1] = {44.0f, 24.0f, 12.0f};

// One mesh per piece, in the fruit root's frame (each piece sits at the root's origin). Without
// `cutFaces` the pieces are closed only by their skin: for a fruit whose pieces are all still in place,
// where the cut faces lie inside it and never show.
std::vector<MeshData> BuildFruitPieces(const engine::FruitMeshDesc& fruit, int detail = 0,
                                       bool cutFaces = true);

}  // namespace gles
