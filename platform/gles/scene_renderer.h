// The 3D view, drawn from an engine::SceneDraw (what a SceneView collected this frame): the camera's
// placement, the fog, the backdrop gradient, the placed models, soft blob shadows under them and the live
// particles of the listed particle systems (juice, speed lines). The models are built from the view's
// descriptions (SyncModels) the first time they are listed.
//
// Draw calls: the backdrop (1), one instanced draw per distinct mesh on screen, shadows (1), particles (1).
// The frame reuses its buffers: after the first frames a frame allocates nothing.
//
// Camera convention: the camera looks along its object's +z with +x to the right (the engine's frame);
// the view matrix mirrors z into GL's eye space, so front faces are clockwise on screen. On screens
// narrower than 9:16 the vertical field of view widens so the lanes keep their width on screen.
#pragma once

#include "engine/render/scene_view.h"
#include "platform/gles/fruit_mesh.h"
#include "platform/gles/gl.h"
#include "platform/gles/gl_program.h"
#include "platform/gles/gl_state.h"
#include "platform/gles/mesh_library.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gles {

struct SceneStats {
  int meshInstances = 0;
  int meshGroups = 0;
  int particles = 0;
  int shadows = 0;
  int backdropCells =
      0;  // of kBackdropColumns x kBackdropRows: the rest lie beyond the horizon or under track
  bool hasCamera = false;
  glm::vec4 fogColor{0.0f};  // what the frame cleared to
  int drawnRows = 0;         // of the picture's height: the rest are covered by the UI
};

// One model placed in the world, for DrawModels.
struct ModelInstance {
  MeshId mesh = kNoMesh;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};  // multiplies the mesh's colours
};

class SceneRenderer {
 public:
  explicit SceneRenderer(GlState& gl);  // sets GL's state through `gl`, which outlives it
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Builds (on the CPU) the meshes of every model of `models` not built yet, in their order: a fruit's
  // pieces at each level of detail with and without cut faces, a knife's four variants, a prop.
  void SyncModels(std::span<const engine::ModelDesc> models);
  bool InitGL(std::string* error);  // GL objects in the current context
  void ContextLost();
  void ReleaseGL();

  // Draws the 3D view into the bound framebuffer (the viewport is set by the caller). The models the
  // items name must have been synced. The whole picture is cleared; the `covered` rows are not drawn.
  void Render(const engine::SceneDraw& draw, int width, int height, DrawCounter& counter,
              CoveredRows covered = {});
  const SceneStats& stats() const { return stats_; }

  // Models for other views (shop icons): the meshes of a synced model and a plain draw with a given camera.
  MeshId KnifeMesh(uint32_t model, bool broken, bool handleLeft) const;  // kNoMesh unless a knife
  MeshId FruitPieceMesh(uint32_t model, int piece) const;  // kNoMesh unless a fruit and a piece of it
  const MeshLibrary& meshes() const { return meshes_; }
  // `view` is the inverse of the camera's placement; `flipped` when the projection mirrors the picture.
  void DrawModels(std::span<const ModelInstance> models, const glm::mat4& view, const glm::mat4& projection,
                  DrawCounter& counter, bool flipped = false);

 private:
  struct Frame;
  struct FruitMeshes {
    // The first piece of each version, by level of detail, with cut faces [0] or closed [1]; the other
    // pieces follow it.
    MeshId first[kFruitDetailLevels][2] = {};
    int count = 0;
    float radius = 0.0f;  // half the fruit's largest size, for its size on screen
  };
  struct Built {  // a model's meshes
    engine::ModelKind kind = engine::ModelKind::Board;
    FruitMeshes fruit;  // Fruit
    MeshId mesh[4] = {kNoMesh, kNoMesh, kNoMesh,
                      kNoMesh};  // a knife's by broken * 2 + handleLeft; a prop's [0]
    glm::vec3 size{0.0f};        // a prop's volume
  };

  // The screen areas the tops of this frame's track segments cover, for BuildBackdrop.
  void FindCovers(const glm::mat4& viewProj, int width, int height);
  // The backdrop's grid: each corner's colour, and the cells to draw.
  void BuildBackdrop(const glm::mat4& invViewProj, glm::vec3 eye, int width, int height);
  void DrawBackdrop(DrawCounter& counter);
  void DrawMeshes(const glm::mat4& viewProj, glm::vec3 eye, DrawCounter& counter);
  void DrawQuads(bool shadows, const glm::mat4& viewProj, glm::vec3 eye, int first, int count,
                 DrawCounter& counter);
  struct FogUniforms;
  void SetMeshUniforms(bool matt, const glm::mat4& viewProj, glm::vec3 eye, bool fog);
  void SendFog(FogUniforms& u, bool fogOn);  // only what differs from what the program holds
  MeshId Add(const MeshData& data, bool matt);
  // Wide, nearly matt surfaces (track, boards, the finish line) are lit wholly per vertex: their
  // highlight is too faint to see, and they cover most of the screen.
  bool Matt(MeshId mesh) const { return matt_[static_cast<size_t>(mesh)] != 0; }
  bool DrawOrder(MeshId a, MeshId b) const;  // matt first (one program switch), then by mesh

  GlState& gl_;
  MeshLibrary meshes_;
  std::vector<Built> built_;   // by model index
  std::vector<uint8_t> matt_;  // by mesh

  // GL objects.
  GLuint meshProgram_ = 0, mattProgram_ = 0, quadProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint meshVao_ = 0, quadVao_ = 0, skyVao_ = 0;
  GLuint instanceBuffer_ = 0, quadBuffer_ = 0, quadCorners_ = 0, skyBuffer_ = 0, skyIndices_ = 0;
  // A program's fog (colour; start, end, on) and what it was last sent: a program keeps its uniforms.
  struct FogUniforms {
    GLint color = -1, range = -1;
    glm::vec4 sentColor{0.0f};
    glm::vec3 sentRange{0.0f};
    bool sent = false;
  };
  struct MeshUniforms {
    GLint viewProj = -1, eye = -1, lightDir = -1;  // the light is set once, with the program
    FogUniforms fog;
  } mu_, mattu_;
  struct QuadUniforms {
    GLint viewProj = -1, eye = -1;
    FogUniforms fog;
  } qu_, shadowu_;

  std::unique_ptr<Frame> frame_;  // this frame's findings, reused
  SceneStats stats_;
};

}  // namespace gles
