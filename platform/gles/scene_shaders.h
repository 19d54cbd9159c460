// The 3D view's shader sources (GLSL ES 3.0): the lit meshes (built with or without the per-pixel
// highlight), the camera-facing and ground-lying quads (built for shadows or for particles) and the
// backdrop drawn as a grid at the far plane. Their attribute locations and uniforms are what
// SceneRenderer binds.
#pragma once

#include <string>

namespace gles {

// Bodies without their #version line: MeshProgramSource and QuadProgramSource put it and the defines first.
extern const char* const kMeshVsBody;
extern const char* const kMeshFsBody;
extern const char* const kQuadVsBody;
extern const char* const kQuadFsBody;
// Whole sources.
extern const char* const kSkyVs;
extern const char* const kSkyFs;

std::string MeshProgramSource(const char* body, bool highlight);  // highlight: the polished one, per pixel
std::string QuadProgramSource(const char* body, bool blob);       // blob: the shadows' build
// Columns and rows of the backdrop's grid. The columns are narrow enough that whole cells fall inside a
// lane's track, which covers them.
inline constexpr int kBackdropColumns = 18;
inline constexpr int kBackdropRows = 32;
inline constexpr int kBackdropBlock = 3;  // cells side by side drawn as one quad when all of them show

}  // namespace gles
