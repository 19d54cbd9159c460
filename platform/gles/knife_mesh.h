// A knife's model: the blade (by its outline, in its blade colour, with a polished bevel) and the
// handle (with bolster and rivets) in its handle colour. The blade lies across the lane in the x-y plane,
// its edge down and its flat facing the run camera; the model's origin is the heel of the spine, the
// blade reaching towards -x and the handle towards +x (or mirrored, for a knife on the left).
// The broken variant keeps the handle and a blade snapped off at a slant.
#pragma once

#include "engine/render/scene_view.h"
#include "platform/gles/mesh_data.h"

namespace gles {

struct KnifeMeshOptions {
  bool broken = false;
  bool handleLeft = false;  // mirrored: the blade reaches towards +x
};

MeshData BuildKnifeMesh(const engine::KnifeMeshDesc& knife, KnifeMeshOptions options);

}  // namespace gles
