// The 3D view of the running scene, found by walking the active scene (and the project scene) each frame:
// the main Camera's placement (its shake included), the RenderSettings' fog, the theme's gradient line as
// the backdrop, the track segments of the PlatformManager, fruit pieces (tags "Slice"/"Sliced" under a
// Sliceable), boards ("Desk"), metal blocks ("Metal"), the finish line ("Finish"), every KnifeModel, soft
// blob shadows under them, and the live particles of every ParticleSystem (juice, speed lines).
//
// Draw calls: the backdrop (1), one instanced draw per distinct mesh on screen, shadows (1), particles (1).
// The walk reuses its buffers: after the first frames a frame allocates nothing.
//
// Camera convention: the camera looks along its object's +z with +x to the right (the engine's frame);
// the view matrix mirrors z into GL's eye space, so front faces are clockwise on screen. On screens
// narrower than 9:16 the vertical field of view widens so the lanes keep their width on screen.
#pragma once

#include "platform/gles/gl.h"
#include "platform/gles/fruit_mesh.h"
#include "platform/gles/gl_program.h"
#include "platform/gles/mesh_library.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Engine;
class Gradient;
class Scene;
}  // namespace engine
class KnifeSkin;
class SliceableData;

namespace gles {

struct SceneStats {
  int meshInstances = 0;
  int meshGroups = 0;
  int particles = 0;
  int shadows = 0;
  bool hasCamera = false;
  glm::vec4 fogColor{0.0f};  // what the frame cleared to
};

// One model placed in the world, for DrawModels.
struct ModelInstance {
  MeshId mesh = kNoMesh;
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};  // multiplies the mesh's colours
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Builds (on the CPU) the models of every template in the engine's asset scene: the fruit pieces and
  // knife skins, and the props. Models met later are built when first seen.
  void BuildModels(engine::Engine& engine);
  bool InitGL(std::string* error);  // GL objects in the current context
  void ContextLost();
  void ReleaseGL();

  // Draws the 3D view into the bound framebuffer (the viewport is set by the caller).
  void Render(engine::Engine& engine, int width, int height, DrawCounter& counter);
  const SceneStats& stats() const { return stats_; }

  // Models for other views (shop icons): the meshes and a plain draw with a given camera.
  MeshId KnifeMesh(const KnifeSkin& skin, bool broken, bool handleLeft);
  MeshId FruitPieceMesh(const SliceableData& fruit, int piece);  // kNoMesh when out of range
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
  struct KnifeKey {
    const KnifeSkin* skin;
    int variant;  // broken * 2 + handleLeft
    bool operator==(const KnifeKey&) const = default;
  };
  struct KnifeKeyHash {
    size_t operator()(const KnifeKey& k) const { return std::hash<const void*>()(k.skin) ^ static_cast<size_t>(k.variant); }
  };

  const FruitMeshes& FruitFor(const SliceableData& fruit);
  void Collect(engine::Scene& scene);
  void DrawBackdrop(const glm::mat4& invViewProj, glm::vec3 eye, DrawCounter& counter);
  void DrawMeshes(const glm::mat4& viewProj, glm::vec3 eye, DrawCounter& counter);
  void DrawQuads(bool shadows, const glm::mat4& viewProj, glm::vec3 eye, int first, int count, DrawCounter& counter);
  void SetMeshUniforms(bool matt, const glm::mat4& viewProj, glm::vec3 eye, bool fog);
  // Wide, nearly matt surfaces (track, boards, the finish line) are lit wholly per vertex: their
  // highlight is too faint to see, and they cover most of the screen.
  bool Matt(MeshId mesh) const;
  bool DrawOrder(MeshId a, MeshId b) const;  // matt first (one program switch), then by mesh

  MeshLibrary meshes_;
  std::unordered_map<const SliceableData*, FruitMeshes> fruit_;
  std::unordered_map<KnifeKey, MeshId, KnifeKeyHash> knives_;
  MeshId board_ = kNoMesh, metal_ = kNoMesh, finish_ = kNoMesh, track_ = kNoMesh;
  bool modelsBuilt_ = false;

  // GL objects.
  GLuint meshProgram_ = 0, mattProgram_ = 0, quadProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0;
  GLuint meshVao_ = 0, quadVao_ = 0, skyVao_ = 0;
  GLuint instanceBuffer_ = 0, quadBuffer_ = 0, quadCorners_ = 0;
  struct MeshUniforms {
    GLint viewProj = -1, eye = -1, lightDir = -1, fogColor = -1, fog = -1;
  } mu_, mattu_;
  struct QuadUniforms {
    GLint viewProj = -1, eye = -1, fogColor = -1, fog = -1;
  } qu_, shadowu_;
  struct SkyUniforms {
    GLint invViewProj = -1, eye = -1, colors = -1, times = -1, count = -1, fog = -1, grid = -1, floorY = -1, clearIsFar = -1;
  } su_;

  std::unique_ptr<Frame> frame_;  // this frame's findings, reused
  SceneStats stats_;
};

}  // namespace gles
