// The 3D view. Sections: shaders, models, the walk, drawing.
#include "platform/gles/scene_renderer.h"

#include "engine/engine.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "game/core/const.h"
#include "game/level/knife_model.h"
#include "game/level/level_layout.h"
#include "game/level/platform_manager.h"
#include "game/level/sliceable.h"
#include "game/core/game_layout.h"
#include "platform/gles/fruit_mesh.h"
#include "platform/gles/knife_mesh.h"
#include "platform/gles/prop_meshes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <typeinfo>
#include <utility>

namespace gles {

// --- shaders --------------------------------------------------------------------------------------------

namespace {

// The mesh shaders, built twice (see MeshProgramSource): the light that changes slowly over a surface
// (sky and ground light, the sun, the rim) and the fog are worked out per vertex (the fog changes over
// metres, the models' triangles span centimetres, the track's one stripe); the polished highlight,
// which is small and sharp on a curved skin or a blade, per pixel in the "highlight" build, and per
// vertex in the other one, for the wide matt surfaces (track, boards) where it is too faint to see.
const char* kMeshVsBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;   // rgb, shininess
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;  // towards the light
uniform vec3 uFog;       // start, end, on
out vec3 vLit;  // the colour lit by everything but the highlight (all of it without HIGHLIGHT)
out float vFog;
#ifdef HIGHLIGHT
out vec3 vNormal;
out vec3 vHalf;
out float vShine;
#endif
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // The inverse transpose of a rotation times a scale: the same axes, each divided by its scale squared.
  vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / scale2));
  vec3 toEye = uEye - world.xyz;
  vec3 v = normalize(toEye);
  float shine = aColor.a;
  // Sky and ground light, the sun, a soft rim that lifts shapes off the backdrop.
  vec3 ambient = mix(vec3(0.42, 0.40, 0.42), vec3(0.62, 0.64, 0.70), n.y * 0.5 + 0.5);
  float diffuse = max(dot(n, uLightDir), 0.0);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
  vLit = aColor.rgb * iColor.rgb * (ambient + diffuse * vec3(0.62, 0.6, 0.56)) + vec3(rim);
  vec3 h = normalize(uLightDir + v);
#ifdef HIGHLIGHT
  vNormal = n;
  vHalf = h;
  vShine = shine;
#else
  vLit += vec3(pow(max(dot(n, h), 0.0), mix(10.0, 80.0, shine)) * shine * 0.7);
#endif
  vFog = uFog.z * clamp((length(toEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFsBody = R"(
precision highp float;
in vec3 vLit;
in float vFog;
#ifdef HIGHLIGHT
in vec3 vNormal;
in vec3 vHalf;
in float vShine;
#endif
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
  vec3 c = vLit;
#ifdef HIGHLIGHT
  c += vec3(pow(max(dot(normalize(vNormal), normalize(vHalf)), 0.0), mix(10.0, 80.0, vShine)) * vShine * 0.7);
#endif
  fragColor = vec4(mix(c, uFogColor.rgb, vFog), 1.0);
}
)";

std::string MeshProgramSource(const char* body, bool highlight) {
  return std::string("#version 300 es\n") + (highlight ? "#define HIGHLIGHT 1\n" : "") + body;
}

// Camera-facing or ground-lying quads: shape 0 a soft blob (shadows), 1 a droplet, 2 a streak (particles).
// Built twice (see QuadProgramSource), for shadows and for particles: the software rasteriser runs every
// branch for every pixel, and a shadow needs none of a particle's. The fog changes over metres, a quad
// spans centimetres: worked out per corner.
const char* kQuadVsBody = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentre;  // xyz, shape
layout(location = 2) in vec4 iAxisU;
layout(location = 3) in vec4 iAxisV;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uFog;
out vec2 vUV;
out vec4 vColor;
out float vFog;
out float vShape;
void main() {
  vec3 p = iCentre.xyz + aCorner.x * iAxisU.xyz + aCorner.y * iAxisV.xyz;
  vUV = aCorner;
  vColor = iColor;
  vFog = uFog.z * clamp((length(p - uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  vShape = iCentre.w;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kQuadFsBody = R"(
precision highp float;
in vec2 vUV;
in vec4 vColor;
in float vFog;
in float vShape;
uniform vec4 uFogColor;
out vec4 fragColor;
void main() {
  float r = length(vUV);
  float f = vFog;
#ifdef BLOB
  if (r > 1.0) discard;
  float a = pow(1.0 - smoothstep(0.0, 1.0, r), 1.6);
  fragColor = vec4(vColor.rgb, vColor.a * a * (1.0 - f));
#else
  if (vShape > 1.5) {
    // A streak: a bright core with a faint dark rim, so it reads over the light track and the backdrop.
    float across = abs(vUV.y);
    float fade = 1.0 - smoothstep(0.5, 1.0, abs(vUV.x));
    float core = 1.0 - smoothstep(0.35, 0.55, across);
    float rim = (1.0 - smoothstep(0.6, 1.0, across)) * 0.22;
    float a = max(core, rim) * fade;
    fragColor = vec4(vColor.rgb * (core / max(a, 0.001)) * fade, vColor.a * a);
  } else {
    if (r > 1.0) discard;
    float a = 1.0 - smoothstep(0.8, 1.0, r);
    float shine = 1.0 - smoothstep(0.0, 0.35, length(vUV - vec2(-0.3, 0.35)));
    vec3 c = mix(vColor.rgb * (1.0 - 0.25 * r), vec3(1.0), shine * 0.5);
    fragColor = vec4(mix(c, uFogColor.rgb, f), vColor.a * a);
  }
#endif
}
)";

std::string QuadProgramSource(const char* body, bool blob) {
  return std::string("#version 300 es\n") + (blob ? "#define BLOB 1\n" : "") + body;
}

// The backdrop: a grid over the screen at the far plane. Each corner's ray meets a floor below the
// track; the theme's gradient runs from its far end (t = 0, the fog colour) to the near one (t = 1) with
// the fog's distances, so the horizon is the fog. The colour changes slowly across the screen, so it is
// worked out per corner and blended between them: kBackdropColumns x kBackdropRows cells. Where the
// frame was cleared to the gradient's far colour (the fog's, in the game's themes), a cell whose corners
// are all at it is left out: above the horizon and beyond the fog there is nothing to draw.
const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec4 uColors[8];
uniform float uTimes[8];
uniform int uCount;
uniform vec3 uFog;
uniform float uFloorY;
uniform ivec2 uGrid;  // columns, rows
uniform bool uClearIsFar;
out vec3 vColor;
vec4 Evaluate(float t) {
  if (uCount <= 0) return vec4(1.0);
  if (!(t > uTimes[0])) return uColors[0];
  for (int i = 1; i < 8; ++i) {
    if (i >= uCount) break;
    if (t <= uTimes[i]) {
      float span = uTimes[i] - uTimes[i - 1];
      return span <= 0.0 ? uColors[i] : mix(uColors[i - 1], uColors[i], (t - uTimes[i - 1]) / span);
    }
  }
  return uColors[uCount - 1];
}
vec2 Corner(ivec2 at) { return vec2(at) / vec2(uGrid) * 2.0 - 1.0; }
float GradientAt(vec2 ndc) {
  vec4 far = uInvViewProj * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  if (!(dir.y < -1e-4)) return 0.0;
  float dist = (uFloorY - uEye.y) / dir.y;
  return 1.0 - clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
}
void main() {
  // Six corners per cell, two triangles.
  const ivec2 kCorner[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  int cell = gl_VertexID / 6;
  ivec2 first = ivec2(cell % uGrid.x, cell / uGrid.x);
  vec2 ndc = Corner(first + kCorner[gl_VertexID % 6]);
  float t = GradientAt(ndc);
  if (uClearIsFar && uCount > 0) {
    float most = max(max(GradientAt(Corner(first)), GradientAt(Corner(first + ivec2(1, 0)))),
                     max(GradientAt(Corner(first + ivec2(0, 1))), GradientAt(Corner(first + ivec2(1, 1)))));
    if (!(most > uTimes[0])) {
      gl_Position = vec4(-2.0, -2.0, 1.0, 1.0);  // every corner of the cell here: nothing to draw
      vColor = vec3(0.0);
      return;
    }
  }
  vColor = Evaluate(t).rgb;
  gl_Position = vec4(ndc, 1.0, 1.0);  // on the far plane
}
)";

const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

constexpr int kBackdropColumns = 6;
constexpr int kBackdropRows = 32;

// Per-instance data as the mesh shader reads it.
struct MeshInstanceGpu {
  float model[16];
  float color[4];
};

struct QuadGpu {
  float centre[4];  // xyz, shape
  float u[4];
  float v[4];
  float color[4];
};

constexpr float kShapeBlob = 0.0f;
constexpr float kShapeDroplet = 1.0f;
constexpr float kShapeStreak = 2.0f;
constexpr float kTrackHalfWidth = 1.2f;  // shadows fall only where there is track
constexpr float kFloorBelow = 3.0f;      // the backdrop's floor, under the track

const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

void Put(float* out, glm::vec3 v, float w) {
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = w;
}
void Put(float* out, glm::vec4 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w; }

}  // namespace

// --- this frame's findings --------------------------------------------------------------------------------

struct SceneRenderer::Frame {
  struct Pending {
    MeshId mesh;
    glm::mat4 model;
    glm::vec4 color;
    // A fruit's piece: its level of detail is chosen by its size on screen once the camera is known.
    const FruitMeshes* fruit = nullptr;
    int piece = 0;
    bool closed = false;  // both neighbours in place: the version without cut faces
  };
  struct Knife {
    const KnifeSkin* skin;
    bool broken;
    glm::mat4 model;
  };
  struct Shadow {
    glm::vec3 at;        // on the track
    glm::vec2 radius;    // x, z
    float strength;      // 0..1
  };
  std::vector<Pending> meshes;
  std::vector<Knife> knifeModels;
  std::vector<Shadow> shadows;
  std::vector<const engine::ParticleSystem*> particleSystems;
  std::vector<engine::GameObject*> tracks;
  std::vector<MeshInstanceGpu> meshGpu;
  std::vector<QuadGpu> quadGpu;
  struct Group {
    MeshId mesh;
    int first, count;
    float nearest = 0.0f;  // the distance of its nearest instance from the eye
  };
  std::vector<Group> groups;
  const engine::Camera* camera = nullptr;
  const engine::RenderSettings* settings = nullptr;
  const engine::LineRenderer* sky = nullptr;

  // Room for a busy frame (both lanes full at combo 5 fills about a quarter of it), taken once, so
  // that drawing a frame does not grow the lists; a frame beyond it still draws, growing them then.
  static constexpr size_t kItems = 2048;
  static constexpr size_t kFew = 64;
  Frame() {
    meshes.reserve(kItems);
    knifeModels.reserve(kFew);
    shadows.reserve(kItems);
    particleSystems.reserve(kFew);
    tracks.reserve(kFew);
    meshGpu.reserve(kItems);
    quadGpu.reserve(kItems);
    groups.reserve(kItems / 4);
  }

  void Clear() {
    meshes.clear();
    knifeModels.clear();
    shadows.clear();
    particleSystems.clear();
    tracks.clear();
    meshGpu.clear();
    quadGpu.clear();
    groups.clear();
    camera = nullptr;
    settings = nullptr;
    sky = nullptr;
  }
};

SceneRenderer::SceneRenderer() : frame_(std::make_unique<Frame>()) {}
SceneRenderer::~SceneRenderer() = default;

// --- models -----------------------------------------------------------------------------------------------

void SceneRenderer::BuildModels(engine::Engine& engine) {
  if (!modelsBuilt_) {
    board_ = meshes_.Add(BuildBoardMesh(LevelLayout::kDeskSize));
    metal_ = meshes_.Add(BuildMetalMesh(LevelLayout::kMetalSize));
    finish_ = meshes_.Add(BuildFinishMesh(LevelLayout::kFinishSize));
    track_ = meshes_.Add(BuildTrackSegmentMesh(GameLayout::kSegmentSize));
    modelsBuilt_ = true;
  }
  for (const auto& o : engine.assets().objects()) {
    if (auto* s = o->GetComponent<Sliceable>(); s && s->data) FruitFor(*s->data);
    if (auto* k = o->GetComponent<KnifeModel>(); k && k->skin)
      for (int variant = 0; variant < 4; ++variant) KnifeMesh(*k->skin, variant >= 2, variant % 2 == 1);
  }
}

const SceneRenderer::FruitMeshes& SceneRenderer::FruitFor(const SliceableData& fruit) {
  auto it = fruit_.find(&fruit);
  if (it != fruit_.end()) return it->second;
  FruitMeshes f;
  f.radius = 0.5f * std::max({fruit.size.x, fruit.size.y, fruit.size.z});
  for (int level = 0; level < kFruitDetailLevels; ++level)
    for (int closed = 0; closed < 2; ++closed) {
      const std::vector<MeshData> pieces = BuildFruitPieces(fruit, level, /*cutFaces=*/closed == 0);
      f.first[level][closed] = meshes_.size();
      for (const MeshData& piece : pieces) meshes_.Add(piece);
      f.count = static_cast<int>(pieces.size());
    }
  return fruit_.emplace(&fruit, f).first->second;
}

MeshId SceneRenderer::KnifeMesh(const KnifeSkin& skin, bool broken, bool handleLeft) {
  const KnifeKey key{&skin, (broken ? 2 : 0) + (handleLeft ? 1 : 0)};
  auto it = knives_.find(key);
  if (it != knives_.end()) return it->second;
  const MeshId id = meshes_.Add(BuildKnifeMesh(skin, {broken, handleLeft}));
  knives_.emplace(key, id);
  return id;
}

bool SceneRenderer::Matt(MeshId mesh) const { return mesh == track_ || mesh == board_ || mesh == finish_; }

bool SceneRenderer::DrawOrder(MeshId a, MeshId b) const {
  const bool mattA = Matt(a), mattB = Matt(b);
  return mattA != mattB ? mattA : a < b;
}

MeshId SceneRenderer::FruitPieceMesh(const SliceableData& fruit, int piece) {
  const FruitMeshes& f = FruitFor(fruit);
  return piece >= 0 && piece < f.count ? f.first[0][0] + piece : kNoMesh;
}

// --- GL objects -------------------------------------------------------------------------------------------

bool SceneRenderer::InitGL(std::string* error) {
  meshProgram_ = BuildProgram("mesh", MeshProgramSource(kMeshVsBody, true).c_str(),
                              MeshProgramSource(kMeshFsBody, true).c_str(), error);
  if (!meshProgram_) return false;
  mattProgram_ = BuildProgram("matt mesh", MeshProgramSource(kMeshVsBody, false).c_str(),
                              MeshProgramSource(kMeshFsBody, false).c_str(), error);
  if (!mattProgram_) return false;
  quadProgram_ = BuildProgram("particle", QuadProgramSource(kQuadVsBody, false).c_str(),
                              QuadProgramSource(kQuadFsBody, false).c_str(), error);
  if (!quadProgram_) return false;
  shadowProgram_ = BuildProgram("shadow", QuadProgramSource(kQuadVsBody, true).c_str(),
                                QuadProgramSource(kQuadFsBody, true).c_str(), error);
  if (!shadowProgram_) return false;
  skyProgram_ = BuildProgram("backdrop", kSkyVs, kSkyFs, error);
  if (!skyProgram_) return false;
  for (auto [program, u] : {std::pair{meshProgram_, &mu_}, std::pair{mattProgram_, &mattu_}}) {
    u->viewProj = glGetUniformLocation(program, "uViewProj");
    u->eye = glGetUniformLocation(program, "uEye");
    u->lightDir = glGetUniformLocation(program, "uLightDir");
    u->fogColor = glGetUniformLocation(program, "uFogColor");
    u->fog = glGetUniformLocation(program, "uFog");
  }
  for (auto [program, u] : {std::pair{quadProgram_, &qu_}, std::pair{shadowProgram_, &shadowu_}}) {
    u->viewProj = glGetUniformLocation(program, "uViewProj");
    u->eye = glGetUniformLocation(program, "uEye");
    u->fogColor = glGetUniformLocation(program, "uFogColor");
    u->fog = glGetUniformLocation(program, "uFog");
  }
  su_.invViewProj = glGetUniformLocation(skyProgram_, "uInvViewProj");
  su_.eye = glGetUniformLocation(skyProgram_, "uEye");
  su_.colors = glGetUniformLocation(skyProgram_, "uColors");
  su_.times = glGetUniformLocation(skyProgram_, "uTimes");
  su_.count = glGetUniformLocation(skyProgram_, "uCount");
  su_.fog = glGetUniformLocation(skyProgram_, "uFog");
  su_.grid = glGetUniformLocation(skyProgram_, "uGrid");
  su_.clearIsFar = glGetUniformLocation(skyProgram_, "uClearIsFar");
  su_.floorY = glGetUniformLocation(skyProgram_, "uFloorY");

  if (!meshes_.Upload()) {
    *error = "cannot upload the meshes";
    return false;
  }
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &quadBuffer_);
  glGenBuffers(1, &quadCorners_);

  // Meshes: static vertices at locations 0-2, per-instance matrix and colour at 3-7.
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glBindBuffer(GL_ARRAY_BUFFER, meshes_.vertexBuffer());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshes_.indexBuffer());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  for (GLuint i = 3; i <= 7; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);

  // Quads: four corners, per-instance centre, axes and colour.
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadCorners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  for (GLuint i = 1; i <= 4; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(QuadGpu), reinterpret_cast<void*>((i - 1) * 4 * sizeof(float)));
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);

  glGenVertexArrays(1, &skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    *error = "GL error " + std::to_string(e) + " while creating the 3D view's buffers";
    return false;
  }
  return true;
}

void SceneRenderer::ContextLost() {
  meshes_.ContextLost();
  meshProgram_ = mattProgram_ = quadProgram_ = shadowProgram_ = skyProgram_ = 0;
  meshVao_ = quadVao_ = skyVao_ = 0;
  instanceBuffer_ = quadBuffer_ = quadCorners_ = 0;
}

void SceneRenderer::ReleaseGL() {
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (mattProgram_) glDeleteProgram(mattProgram_);
  if (quadProgram_) glDeleteProgram(quadProgram_);
  if (shadowProgram_) glDeleteProgram(shadowProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
  const GLuint vaos[] = {meshVao_, quadVao_, skyVao_};
  glDeleteVertexArrays(3, vaos);
  const GLuint buffers[] = {instanceBuffer_, quadBuffer_, quadCorners_};
  glDeleteBuffers(3, buffers);
  meshes_.Release();
  ContextLost();
}

// --- the walk ---------------------------------------------------------------------------------------------

void SceneRenderer::Collect(engine::Scene& scene) {
  Frame& f = *frame_;
  for (const auto& owned : scene.objects()) {
    engine::GameObject& o = *owned;
    if (!o.activeInHierarchy() || o.destroyPending()) continue;
    const std::string& tag = o.tag();
    if (tag == Const::TagSlice || tag == Const::TagSliced) {
      engine::GameObject* root = o.parent();
      const Sliceable* s = root ? root->GetComponent<Sliceable>() : nullptr;
      if (!s || !s->data) continue;
      const auto& kids = root->children();
      const int index = static_cast<int>(std::find(kids.begin(), kids.end(), &o) - kids.begin());
      const FruitMeshes& fm = FruitFor(*s->data);
      if (index >= fm.count) continue;
      const glm::mat4 m = o.LocalToWorld();
      // A piece between two in place hides its cut faces inside the fruit: draw it without them.
      auto inPlace = [&](int k) {
        return k < 0 || k >= fm.count || (kids[static_cast<size_t>(k)]->activeInHierarchy() &&
                                          !kids[static_cast<size_t>(k)]->destroyPending() &&
                                          kids[static_cast<size_t>(k)]->CompareTag(Const::TagSlice));
      };
      const bool closed = tag == Const::TagSlice && inPlace(index - 1) && inPlace(index + 1);
      f.meshes.push_back({fm.first[0][0] + index, m, glm::vec4(1.0f), &fm, index, closed});
      if (tag == Const::TagSliced) {
        // A flying piece: its own shadow, fainter and smaller the higher it is.
        const SliceableData& d = *s->data;
        const float slab = d.size.z / static_cast<float>(std::max(1, fm.count));
        const glm::vec3 centre(m * glm::vec4(0.0f, d.size.y * 0.5f, -d.size.z * 0.5f + (static_cast<float>(index) + 0.5f) * slab, 1.0f));
        const float scale = glm::length(glm::vec3(m[0]));
        f.shadows.push_back({centre, glm::vec2(d.size.x, std::max(slab, d.size.x * 0.6f)) * 0.55f * scale,
                             std::clamp(1.0f - centre.y / 2.5f, 0.0f, 1.0f) * 0.8f});
      }
      continue;
    }
    if (tag == Const::TagSliceParent) {
      // The fruit's shadow while any piece is still in place.
      const Sliceable* s = o.GetComponent<Sliceable>();
      if (!s || !s->data) continue;
      bool whole = false;
      for (const engine::GameObject* c : o.children())
        if (c->activeInHierarchy() && c->CompareTag(Const::TagSlice)) whole = true;
      if (whole) {
        const glm::vec3 scale = o.lossyScale();
        f.shadows.push_back({o.position(), glm::vec2(s->data->size.x * scale.x, s->data->size.z * scale.z) * 0.62f, 1.0f});
      }
      continue;
    }
    if (tag == Const::TagDesk || tag == Const::TagMetal || tag == Const::TagFinish) {
      const MeshId id = tag == Const::TagDesk ? board_ : tag == Const::TagMetal ? metal_ : finish_;
      f.meshes.push_back({id, o.LocalToWorld(), glm::vec4(1.0f)});
      if (tag != Const::TagFinish) {
        const glm::vec3 size = (tag == Const::TagDesk ? LevelLayout::kDeskSize : LevelLayout::kMetalSize) * o.lossyScale();
        f.shadows.push_back({o.position(), glm::vec2(size.x * 0.62f, size.z * 1.4f), 0.9f});
      }
      continue;
    }
    for (const auto& c : o.components()) {
      const std::type_info& type = typeid(*c);
      if (type == typeid(KnifeModel)) {
        const auto& k = static_cast<const KnifeModel&>(*c);
        if (k.skin && k.enabled()) f.knifeModels.push_back({k.skin, k.broken, o.LocalToWorld()});
      } else if (type == typeid(engine::ParticleSystem)) {
        const auto& ps = static_cast<const engine::ParticleSystem&>(*c);
        if (ps.enabled() && ps.particleCount() > 0) f.particleSystems.push_back(&ps);
      } else if (type == typeid(engine::Camera)) {
        const auto& cam = static_cast<const engine::Camera&>(*c);
        if (cam.enabled() && cam.isMain && !f.camera) f.camera = &cam;
      } else if (type == typeid(PlatformManager)) {
        const auto& pm = static_cast<const PlatformManager&>(*c);
        for (const engine::ObjectRef* r : {&pm._platform11, &pm._platform12, &pm._platform21, &pm._platform22})
          if (engine::GameObject* seg = r->get(); seg && seg->activeInHierarchy()) f.tracks.push_back(seg);
      } else if (type == typeid(engine::RenderSettings)) {
        if (!f.settings) f.settings = static_cast<const engine::RenderSettings*>(c.get());
      } else if (type == typeid(engine::LineRenderer)) {
        // The theme's line, kept with the fog, is the backdrop.
        const auto* line = static_cast<const engine::LineRenderer*>(c.get());
        if (!f.sky || o.GetComponent<engine::RenderSettings>()) f.sky = line;
      }
    }
  }
}

// --- drawing ----------------------------------------------------------------------------------------------

void SceneRenderer::Render(engine::Engine& engine, int width, int height, DrawCounter& counter) {
  Frame& f = *frame_;
  f.Clear();
  stats_ = {};
  Collect(engine.projectScene());
  if (engine::Scene* active = engine.activeScene()) Collect(*active);

  const glm::vec4 fog = f.settings ? f.settings->fogColor : glm::vec4(0.2f, 0.2f, 0.25f, 1.0f);
  stats_.fogColor = fog;
  glClearColor(fog.x, fog.y, fog.z, 1.0f);
  glClearDepthf(1.0f);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!f.camera || width <= 0 || height <= 0) return;
  stats_.hasCamera = true;

  // Camera.
  const engine::Camera& cam = *f.camera;
  const glm::mat4 camWorld = cam.gameObject().LocalToWorld();
  const glm::vec3 eye(camWorld[3]);
  glm::mat4 camRigid = camWorld;  // without scale
  for (int i = 0; i < 3; ++i) camRigid[i] = glm::vec4(glm::normalize(glm::vec3(camWorld[i])), 0.0f);
  const glm::mat4 view = kFlipZ * glm::inverse(camRigid);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  float fovY = glm::radians(std::clamp(cam.fieldOfView, 1.0f, 170.0f));
  constexpr float kReferenceAspect = 9.0f / 16.0f;
  if (aspect < kReferenceAspect) fovY = 2.0f * std::atan(std::tan(fovY * 0.5f) * kReferenceAspect / aspect);
  const glm::mat4 proj = glm::perspective(fovY, aspect, std::max(cam.nearClip, 0.01f), std::max(cam.farClip, cam.nearClip + 1.0f));
  const glm::mat4 viewProj = proj * view;

  // Knives: the handle goes outwards, away from the middle of the view.
  const glm::vec3 camRight = glm::normalize(glm::vec3(camRigid[0]));
  for (const Frame::Knife& k : f.knifeModels) {
    const glm::vec3 at(k.model[3]);
    const bool left = glm::dot(at - eye, camRight) < 0.0f;
    f.meshes.push_back({KnifeMesh(*k.skin, k.broken, left), k.model, glm::vec4(1.0f)});
    const glm::vec3 blade(k.model * glm::vec4(left ? 0.12f : -0.12f, -0.08f, 0.0f, 1.0f));
    f.shadows.push_back({blade, glm::vec2(0.5f, 0.12f), std::clamp(1.3f - blade.y * 0.6f, 0.25f, 1.0f)});
  }
  // Track segments, tinted by the theme so the lanes sit in its colours.
  glm::vec4 trackTint(0.9f, 0.9f, 0.92f, 1.0f);
  if (f.sky) trackTint = glm::mix(trackTint, f.sky->colorGradient.Evaluate(1.0f), 0.28f);
  for (engine::GameObject* seg : f.tracks) f.meshes.push_back({track_, seg->LocalToWorld(), trackTint});

  // What the fog hides entirely, or what is behind the camera, is not drawn.
  const bool fogOn = f.settings && f.settings->fog;
  const float hideBeyond = fogOn ? f.settings->fogEndDistance + 1.5f : cam.farClip;
  const glm::vec3 forward = glm::normalize(glm::vec3(camRigid[2]));
  auto& list = f.meshes;
  // Fruit take the level of detail their radius on screen asks for.
  const float pixelsPerUnitAtOne = 0.5f * static_cast<float>(height) / std::tan(fovY * 0.5f);
  for (Frame::Pending& p : list) {
    if (!p.fruit) continue;
    const float distance = std::max(glm::length(glm::vec3(p.model[3]) - eye), 0.01f);
    const float radius = p.fruit->radius * glm::length(glm::vec3(p.model[0])) * pixelsPerUnitAtOne / distance;
    int level = 0;
    while (level < kFruitDetailLevels - 1 && radius < kFruitDetailRadius[level]) ++level;
    p.mesh = p.fruit->first[level][p.closed ? 1 : 0] + p.piece;
  }
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Frame::Pending& p) {
                              if (p.mesh == kNoMesh) return true;
                              if (p.mesh == track_) return false;  // long: always in view
                              const glm::vec3 at(p.model[3]);
                              const float ahead = glm::dot(at - eye, forward);
                              return ahead < -2.0f || glm::length(at - eye) > hideBeyond;
                            }),
             list.end());
  std::sort(list.begin(), list.end(), [this](const Frame::Pending& a, const Frame::Pending& b) { return DrawOrder(a.mesh, b.mesh); });
  for (const Frame::Pending& p : list) {
    const float distance = glm::length(glm::vec3(p.model[3]) - eye);
    if (f.groups.empty() || f.groups.back().mesh != p.mesh)
      f.groups.push_back({p.mesh, static_cast<int>(f.meshGpu.size()), 0, distance});
    Frame::Group& group = f.groups.back();
    ++group.count;
    group.nearest = std::min(group.nearest, distance);
    MeshInstanceGpu g;
    std::copy_n(glm::value_ptr(p.model), 16, g.model);
    Put(g.color, p.color);
    f.meshGpu.push_back(g);
  }
  // Near to far, the knives and fruit before the track and boards under them: what is hidden behind a
  // drawn pixel fails the depth test before it is shaded. The lit-per-pixel ones first, then the matt
  // ones: still one program switch.
  std::sort(f.groups.begin(), f.groups.end(), [this](const Frame::Group& a, const Frame::Group& b) {
    const bool mattA = Matt(a.mesh), mattB = Matt(b.mesh);
    if (mattA != mattB) return mattB;
    return a.nearest != b.nearest ? a.nearest < b.nearest : a.mesh < b.mesh;
  });
  stats_.meshInstances = static_cast<int>(f.meshGpu.size());
  stats_.meshGroups = static_cast<int>(f.groups.size());

  // Shadows, then particles, in one quad buffer.
  for (const Frame::Shadow& s : f.shadows) {
    if (std::fabs(s.at.x) > kTrackHalfWidth || s.strength <= 0.01f || glm::length(s.at - eye) > hideBeyond) continue;
    QuadGpu q;
    Put(q.centre, glm::vec3(s.at.x, 0.006f, s.at.z), kShapeBlob);
    Put(q.u, glm::vec3(s.radius.x, 0, 0), 0);
    Put(q.v, glm::vec3(0, 0, s.radius.y), 0);
    Put(q.color, glm::vec4(0.1f, 0.08f, 0.12f, 0.34f * s.strength));
    f.quadGpu.push_back(q);
  }
  const int shadowCount = static_cast<int>(f.quadGpu.size());
  stats_.shadows = shadowCount;
  const glm::vec3 camUp = glm::normalize(glm::vec3(camRigid[1]));
  for (const engine::ParticleSystem* ps : f.particleSystems)
    for (const engine::Particle& p : ps->particles()) {
      const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      const float size = p.size * (1.0f - 0.45f * life) * 0.5f;
      const glm::vec3 toEye = glm::normalize(eye - p.position);
      // Only speed lines move fast enough to streak (along their path in the world, the last few
      // hundredths of a second of it); juice stays in round drops.
      const float speed = glm::length(p.velocity);
      glm::vec3 centre = p.position, u, v;
      float shape = kShapeDroplet;
      glm::vec3 across = speed > 8.0f ? glm::cross(p.velocity / speed, toEye) : glm::vec3(0.0f);
      if (glm::length(across) > 0.05f) {
        const glm::vec3 tail = p.velocity * 0.05f;
        centre -= tail * 0.5f;
        u = tail * 0.5f + tail * (size / glm::length(tail));
        v = glm::normalize(across) * size * 1.6f;
        shape = kShapeStreak;
      } else {
        u = glm::normalize(glm::cross(camUp, toEye)) * size;
        v = glm::normalize(glm::cross(toEye, u)) * size;
      }
      QuadGpu q;
      Put(q.centre, centre, shape);
      Put(q.u, u, 0);
      Put(q.v, v, 0);
      Put(q.color, glm::vec4(glm::vec3(p.color), p.color.w * std::clamp((1.0f - life) / 0.3f, 0.0f, 1.0f)));
      f.quadGpu.push_back(q);
    }
  stats_.particles = static_cast<int>(f.quadGpu.size()) - shadowCount;

  // Draw: backdrop, meshes, shadows, particles.
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view's mirror turns outward-facing counter-clockwise triangles clockwise
  glDisable(GL_BLEND);
  DrawMeshes(viewProj, eye, counter);
  // The backdrop fills what the meshes left, at the far plane, so covered pixels cost nothing.
  DrawBackdrop(glm::inverse(viewProj), eye, counter);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!f.quadGpu.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.quadGpu.size() * sizeof(QuadGpu)), f.quadGpu.data(), GL_STREAM_DRAW);
    DrawQuads(true, viewProj, eye, 0, shadowCount, counter);
    DrawQuads(false, viewProj, eye, shadowCount, stats_.particles, counter);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

void SceneRenderer::DrawBackdrop(const glm::mat4& invViewProj, glm::vec3 eye, DrawCounter& counter) {
  const Frame& f = *frame_;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(su_.invViewProj, 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3f(su_.eye, eye.x, eye.y, eye.z);
  float colors[8 * 4] = {};
  float times[8] = {};
  int count = 0;
  if (f.sky) {
    for (const engine::GradientColorKey& k : f.sky->colorGradient.colorKeys()) {
      if (count == 8) break;
      Put(colors + count * 4, k.color);
      times[count] = k.time;
      ++count;
    }
  } else {
    const glm::vec4 fog = stats_.fogColor;
    Put(colors, fog);
    count = 1;
  }
  glUniform4fv(su_.colors, 8, colors);
  glUniform1fv(su_.times, 8, times);
  glUniform1i(su_.count, count);
  const float start = f.settings ? f.settings->fogStartDistance : 15.0f;
  const float end = f.settings ? f.settings->fogEndDistance : 45.0f;
  glUniform3f(su_.fog, start, end, 1.0f);
  glUniform1f(su_.floorY, -kFloorBelow);
  glUniform2i(su_.grid, kBackdropColumns, kBackdropRows);
  // The frame was cleared to the fog colour: is that the gradient's far end, to the byte?
  const glm::ivec4 far = glm::ivec4(glm::round(glm::vec4(colors[0], colors[1], colors[2], 1.0f) * 255.0f));
  glUniform1i(su_.clearIsFar, count > 0 && far == glm::ivec4(glm::round(glm::vec4(glm::vec3(stats_.fogColor), 1.0f) * 255.0f)));
  glBindVertexArray(skyVao_);
  constexpr int kCells = kBackdropColumns * kBackdropRows;
  glDrawArrays(GL_TRIANGLES, 0, 6 * kCells);
  glDepthMask(GL_TRUE);
  counter.Add(2 * kCells);
}

void SceneRenderer::SetMeshUniforms(bool matt, const glm::mat4& viewProj, glm::vec3 eye, bool fogOn) {
  const Frame& f = *frame_;
  const MeshUniforms& mu = matt ? mattu_ : mu_;
  glUseProgram(matt ? mattProgram_ : meshProgram_);
  glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(mu.eye, eye.x, eye.y, eye.z);
  // From above, a little to the right and behind the camera: the tops and the faces towards the
  // player (a blade's flat, a cut face) both catch it.
  const glm::vec3 light = glm::normalize(glm::vec3(0.3f, 0.75f, -0.6f));
  glUniform3f(mu.lightDir, light.x, light.y, light.z);
  const glm::vec4 fog = stats_.fogColor;
  glUniform4f(mu.fogColor, fog.x, fog.y, fog.z, fog.w);
  glUniform3f(mu.fog, f.settings ? f.settings->fogStartDistance : 0.0f, f.settings ? f.settings->fogEndDistance : 1.0f,
              fogOn ? 1.0f : 0.0f);
}

void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, glm::vec3 eye, DrawCounter& counter) {
  Frame& f = *frame_;
  if (f.meshGpu.empty()) return;
  if (meshes_.dirty()) {
    // A model first met this frame: send the store again and point the vertex array at it.
    meshes_.Upload();
    glBindVertexArray(meshVao_);
    glBindBuffer(GL_ARRAY_BUFFER, meshes_.vertexBuffer());
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshes_.indexBuffer());
  }
  glBindVertexArray(meshVao_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.meshGpu.size() * sizeof(MeshInstanceGpu)), f.meshGpu.data(),
               GL_STREAM_DRAW);
  int program = -1;  // the groups come sorted by program: one switch at most
  for (const Frame::Group& g : f.groups) {
    const bool matt = Matt(g.mesh);
    if (program != static_cast<int>(matt)) {
      program = static_cast<int>(matt);
      SetMeshUniforms(matt, viewProj, eye, f.settings && f.settings->fog);
    }
    const size_t base = static_cast<size_t>(g.first) * sizeof(MeshInstanceGpu);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstanceGpu), reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstanceGpu),
                          reinterpret_cast<void*>(base + offsetof(MeshInstanceGpu, color)));
    const MeshLibrary::Range& r = meshes_.range(g.mesh);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)), g.count);
    counter.Add(static_cast<int>(r.indexCount / 3) * g.count);
  }
  glBindVertexArray(0);
}

void SceneRenderer::DrawQuads(bool shadows, const glm::mat4& viewProj, glm::vec3 eye, int first, int count,
                              DrawCounter& counter) {
  if (count <= 0) return;
  const Frame& f = *frame_;
  const QuadUniforms& u = shadows ? shadowu_ : qu_;
  glUseProgram(shadows ? shadowProgram_ : quadProgram_);
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(u.eye, eye.x, eye.y, eye.z);
  const glm::vec4 fog = stats_.fogColor;
  glUniform4f(u.fogColor, fog.x, fog.y, fog.z, fog.w);
  const bool fogOn = f.settings && f.settings->fog;
  glUniform3f(u.fog, f.settings ? f.settings->fogStartDistance : 0.0f, f.settings ? f.settings->fogEndDistance : 1.0f,
              fogOn ? 1.0f : 0.0f);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  const size_t base = static_cast<size_t>(first) * sizeof(QuadGpu);
  for (GLuint i = 1; i <= 4; ++i)
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(QuadGpu), reinterpret_cast<void*>(base + (i - 1) * 4 * sizeof(float)));
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  counter.Add(2 * count);
  glBindVertexArray(0);
}

void SceneRenderer::DrawModels(std::span<const ModelInstance> models, const glm::mat4& view, const glm::mat4& projection,
                               DrawCounter& counter, bool flipped) {
  Frame& f = *frame_;
  f.Clear();
  for (const ModelInstance& m : models) {
    if (m.mesh == kNoMesh) continue;
    f.meshes.push_back({m.mesh, m.model, m.color});
  }
  std::sort(f.meshes.begin(), f.meshes.end(),
            [this](const Frame::Pending& a, const Frame::Pending& b) { return DrawOrder(a.mesh, b.mesh); });
  for (const Frame::Pending& p : f.meshes) {
    if (f.groups.empty() || f.groups.back().mesh != p.mesh) f.groups.push_back({p.mesh, static_cast<int>(f.meshGpu.size()), 0});
    ++f.groups.back().count;
    MeshInstanceGpu g;
    std::copy_n(glm::value_ptr(p.model), 16, g.model);
    Put(g.color, p.color);
    f.meshGpu.push_back(g);
  }
  const glm::mat4 v = kFlipZ * view;
  const glm::vec3 eye(glm::inverse(view)[3]);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(flipped ? GL_CCW : GL_CW);
  glDisable(GL_BLEND);
  stats_.fogColor = glm::vec4(0.0f);
  DrawMeshes(projection * v, eye, counter);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  f.Clear();
}

}  // namespace gles
