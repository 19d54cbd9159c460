// The 3D view. Sections: this frame's findings, models, GL objects, drawing (the shaders are in
// scene_shaders.cpp).
#include "platform/gles/scene_renderer.h"

#include "engine/particles/particle_system.h"
#include "engine/render/gradient.h"
#include "engine/render/render_settings.h"
#include "platform/gles/fruit_mesh.h"
#include "platform/gles/knife_mesh.h"
#include "platform/gles/prop_meshes.h"
#include "platform/gles/scene_shaders.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace gles {

namespace {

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
constexpr float kFloorBelow = 3.0f;  // the backdrop's floor, this far under y = 0 (where the ground is)
// A backdrop cell is left out only this far inside a track's top, in pixels: the track's own edges,
// rasterised from its vertices, never leave a sample to the clear colour.
constexpr float kCoverMargin = 2.0f;

struct SkyVertex {
  float x, y;     // normalised device coordinates
  float r, g, b;  // the gradient there
};

// A convex area of the screen, in pixels, that an opaque surface drawn before the backdrop covers.
struct Cover {
  glm::vec2 points[6];  // a quad clipped by the near and far planes has at most 6
  int count = 0;
  // Worked out once from the points by Finish, for the many corners tested against it.
  float side = 1.0f;                // the winding: +1 counter-clockwise
  glm::vec2 edges[6] = {};          // points[i + 1] - points[i]
  float lengths[6] = {};            // of each edge
  glm::vec2 low{0.0f}, high{0.0f};  // the bounding box

  void Finish() {
    float area = 0.0f;
    low = high = points[0];
    for (int i = 0; i < count; ++i) {
      const glm::vec2 a = points[i], b = points[(i + 1) % count];
      area += a.x * b.y - b.x * a.y;
      edges[i] = b - a;
      lengths[i] = glm::length(edges[i]);
      low = glm::min(low, a);
      high = glm::max(high, a);
    }
    side = area >= 0.0f ? 1.0f : -1.0f;
  }
  // True when `p` lies inside by at least `margin` (>= 0) pixels; a point outside the box is outside.
  bool Contains(glm::vec2 p, float margin) const {
    if (p.x < low.x || p.y < low.y || p.x > high.x || p.y > high.y) return false;
    for (int i = 0; i < count; ++i) {
      const glm::vec2 a = points[i], e = edges[i];
      if (lengths[i] <= 0.0f) continue;
      if (side * (e.x * (p.y - a.y) - e.y * (p.x - a.x)) / lengths[i] < margin) return false;
    }
    return count >= 3;
  }
};

// The part of a convex polygon in clip space on the inner side of a plane (`Distance` >= 0 inside).
template <typename Distance>
int ClipPolygon(const glm::vec4* in, int n, glm::vec4* out, Distance distance) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const glm::vec4 a = in[i], b = in[(i + 1) % n];
    const float da = distance(a), db = distance(b);
    if (da >= 0.0f) out[m++] = a;
    if ((da >= 0.0f) != (db >= 0.0f)) out[m++] = a + (b - a) * (da / (da - db));
  }
  return m;
}

const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

void Put(float* out, glm::vec3 v, float w) {
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = w;
}
void Put(float* out, glm::vec4 v) {
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}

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
    bool closed = false;        // both neighbours in place: the version without cut faces
    bool alwaysInView = false;  // long: never left out for its distance
    const Built* built = nullptr;
  };
  std::vector<Pending> meshes;
  std::vector<MeshInstanceGpu> meshGpu;
  std::vector<QuadGpu> quadGpu;
  struct Group {
    MeshId mesh;
    int first, count;
    float nearest = 0.0f;  // the distance of its nearest instance from the eye
  };
  std::vector<Group> groups;
  const engine::RenderSettings* settings = nullptr;
  const engine::Gradient* sky = nullptr;
  std::vector<Cover> covers;
  std::vector<SkyVertex> skyCorners;  // (kBackdropColumns + 1) x (kBackdropRows + 1), row by row
  std::vector<float> skyT;            // each corner's place on the gradient
  std::vector<uint16_t> skyIndices;   // the cells to draw

  // Room for a busy frame (both lanes full at combo 5 fills about a quarter of it), taken once, so
  // that drawing a frame does not grow the lists; a frame beyond it still draws, growing them then.
  static constexpr size_t kItems = 2048;
  static constexpr size_t kFew = 64;
  Frame() {
    meshes.reserve(kItems);
    meshGpu.reserve(kItems);
    quadGpu.reserve(kItems);
    groups.reserve(kItems / 4);
    covers.reserve(kFew);
    constexpr size_t kCorners = (kBackdropColumns + 1) * (kBackdropRows + 1);
    skyCorners.reserve(kCorners);
    skyT.reserve(kCorners);
    skyIndices.reserve(6 * kBackdropColumns * kBackdropRows);
  }

  void Clear() {
    meshes.clear();
    meshGpu.clear();
    quadGpu.clear();
    groups.clear();
    covers.clear();
    skyCorners.clear();
    skyT.clear();
    skyIndices.clear();
    settings = nullptr;
    sky = nullptr;
  }
};

SceneRenderer::SceneRenderer(GlState& gl) : gl_(gl), frame_(std::make_unique<Frame>()) {}
SceneRenderer::~SceneRenderer() = default;

// --- models -----------------------------------------------------------------------------------------------

MeshId SceneRenderer::Add(const MeshData& data, bool matt) {
  matt_.push_back(matt ? 1 : 0);
  return meshes_.Add(data);
}

void SceneRenderer::SyncModels(std::span<const engine::ModelDesc> models) {
  while (built_.size() < models.size()) {
    const engine::ModelDesc& d = models[built_.size()];
    Built b;
    b.kind = d.kind;
    b.size = d.size;
    switch (d.kind) {
      case engine::ModelKind::Fruit: {
        FruitMeshes& f = b.fruit;
        f.radius = 0.5f * std::max({d.fruit.size.x, d.fruit.size.y, d.fruit.size.z});
        for (int level = 0; level < kFruitDetailLevels; ++level)
          for (int closed = 0; closed < 2; ++closed) {
            const std::vector<MeshData> pieces = BuildFruitPieces(d.fruit, level, /*cutFaces=*/closed == 0);
            f.first[level][closed] = meshes_.size();
            for (const MeshData& piece : pieces) Add(piece, false);
            f.count = static_cast<int>(pieces.size());
          }
        break;
      }
      case engine::ModelKind::Knife:
        for (int variant = 0; variant < 4; ++variant)
          b.mesh[variant] = Add(BuildKnifeMesh(d.knife, {variant >= 2, variant % 2 == 1}), false);
        break;
      case engine::ModelKind::Board:
        b.mesh[0] = Add(BuildBoardMesh(d.size), true);
        break;
      case engine::ModelKind::Metal:
        b.mesh[0] = Add(BuildMetalMesh(d.size), false);
        break;
      case engine::ModelKind::Finish:
        b.mesh[0] = Add(BuildFinishMesh(d.size), true);
        break;
      case engine::ModelKind::TrackSegment:
        b.mesh[0] = Add(BuildTrackSegmentMesh(d.size), true);
        break;
    }
    built_.push_back(b);
  }
}

MeshId SceneRenderer::KnifeMesh(uint32_t model, bool broken, bool handleLeft) const {
  if (model >= built_.size() || built_[model].kind != engine::ModelKind::Knife) return kNoMesh;
  return built_[model].mesh[(broken ? 2 : 0) + (handleLeft ? 1 : 0)];
}

MeshId SceneRenderer::FruitPieceMesh(uint32_t model, int piece) const {
  if (model >= built_.size() || built_[model].kind != engine::ModelKind::Fruit) return kNoMesh;
  const FruitMeshes& f = built_[model].fruit;
  return piece >= 0 && piece < f.count ? f.first[0][0] + piece : kNoMesh;
}

bool SceneRenderer::DrawOrder(MeshId a, MeshId b) const {
  const bool mattA = Matt(a), mattB = Matt(b);
  return mattA != mattB ? mattA : a < b;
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
    u->fog = {glGetUniformLocation(program, "uFogColor"), glGetUniformLocation(program, "uFog")};
    // From above, a little to the right and behind the camera: the tops and the faces towards the
    // player (a blade's flat, a cut face) both catch it.
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, 0.75f, -0.6f));
    glUseProgram(program);
    glUniform3f(u->lightDir, light.x, light.y, light.z);
  }
  for (auto [program, u] : {std::pair{quadProgram_, &qu_}, std::pair{shadowProgram_, &shadowu_}}) {
    u->viewProj = glGetUniformLocation(program, "uViewProj");
    u->eye = glGetUniformLocation(program, "uEye");
    u->fog = {glGetUniformLocation(program, "uFogColor"), glGetUniformLocation(program, "uFog")};
  }

  if (!meshes_.Upload()) {
    *error = "cannot upload the meshes";
    return false;
  }
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &quadBuffer_);
  glGenBuffers(1, &quadCorners_);
  glGenBuffers(1, &skyBuffer_);
  glGenBuffers(1, &skyIndices_);

  // Meshes: static vertices at locations 0-2, per-instance matrix and colour at 3-7.
  glGenVertexArrays(1, &meshVao_);
  glBindVertexArray(meshVao_);
  glBindBuffer(GL_ARRAY_BUFFER, meshes_.vertexBuffer());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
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
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(QuadGpu),
                          reinterpret_cast<void*>((i - 1) * 4 * sizeof(float)));
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);

  // The backdrop: corners with their colours, and the cells' triangles over them.
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SkyVertex),
                        reinterpret_cast<void*>(offsetof(SkyVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SkyVertex),
                        reinterpret_cast<void*>(offsetof(SkyVertex, r)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  gl_.Forget();  // the programs and buffers above were bound behind its back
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
  instanceBuffer_ = quadBuffer_ = quadCorners_ = skyBuffer_ = skyIndices_ = 0;
}

void SceneRenderer::ReleaseGL() {
  if (meshProgram_) glDeleteProgram(meshProgram_);
  if (mattProgram_) glDeleteProgram(mattProgram_);
  if (quadProgram_) glDeleteProgram(quadProgram_);
  if (shadowProgram_) glDeleteProgram(shadowProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
  const GLuint vaos[] = {meshVao_, quadVao_, skyVao_};
  glDeleteVertexArrays(3, vaos);
  const GLuint buffers[] = {instanceBuffer_, quadBuffer_, quadCorners_, skyBuffer_, skyIndices_};
  glDeleteBuffers(5, buffers);
  meshes_.Release();
  ContextLost();
}

// --- drawing ----------------------------------------------------------------------------------------------

void SceneRenderer::Render(const engine::SceneDraw& draw, int width, int height, DrawCounter& counter,
                           CoveredRows covered) {
  Frame& f = *frame_;
  f.Clear();
  stats_ = {};
  f.settings = draw.fog;
  f.sky = draw.backdrop;

  const glm::vec4 fog = f.settings ? f.settings->fogColor : glm::vec4(0.2f, 0.2f, 0.25f, 1.0f);
  stats_.fogColor = fog;
  glClearColor(fog.x, fog.y, fog.z, 1.0f);
  glClearDepthf(1.0f);
  gl_.DepthMask(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!draw.hasCamera || width <= 0 || height <= 0) return;
  stats_.hasCamera = true;
  // Only the rows the UI leaves showing: the clear above stays whole (the driver's fast path).
  const int top = std::clamp(covered.top, 0, height), bottom = std::clamp(covered.bottom, 0, height - top);
  stats_.drawnRows = height - top - bottom;
  if (stats_.drawnRows == 0) return;
  const bool scissor = stats_.drawnRows < height;
  if (scissor) {
    gl_.Set(GlState::kScissorTest, true);
    gl_.Scissor(0, bottom, width, stats_.drawnRows);
  }

  // Camera.
  const glm::mat4& camWorld = draw.cameraWorld;
  const glm::vec3 eye(camWorld[3]);
  glm::mat4 camRigid = camWorld;  // without scale
  for (int i = 0; i < 3; ++i) camRigid[i] = glm::vec4(glm::normalize(glm::vec3(camWorld[i])), 0.0f);
  const glm::mat4 view = kFlipZ * glm::inverse(camRigid);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  float fovY = glm::radians(std::clamp(draw.fieldOfView, 1.0f, 170.0f));
  constexpr float kReferenceAspect = 9.0f / 16.0f;
  if (aspect < kReferenceAspect) fovY = 2.0f * std::atan(std::tan(fovY * 0.5f) * kReferenceAspect / aspect);
  const glm::mat4 proj = glm::perspective(fovY, aspect, std::max(draw.nearClip, 0.01f),
                                          std::max(draw.farClip, draw.nearClip + 1.0f));
  const glm::mat4 viewProj = proj * view;

  // The view's items, as meshes: a knife's variant, a prop's one mesh, a fruit's piece (its level of
  // detail below, once its size on screen is known).
  for (const engine::DrawItem& item : draw.items) {
    if (item.model >= built_.size()) continue;  // not synced: a caller's slip, drawn from the next frame
    const Built& b = built_[item.model];
    Frame::Pending p{kNoMesh, item.world, item.color};
    p.built = &b;
    p.alwaysInView = (item.flags & engine::kDrawAlwaysInView) != 0;
    if (b.kind == engine::ModelKind::Fruit) {
      if (item.part >= b.fruit.count) continue;
      p.mesh = b.fruit.first[0][0] + item.part;
      p.fruit = &b.fruit;
      p.piece = item.part;
      p.closed = (item.flags & engine::kDrawClosed) != 0;
    } else if (b.kind == engine::ModelKind::Knife) {
      p.mesh = b.mesh[((item.flags & engine::kDrawBroken) ? 2 : 0) +
                      ((item.flags & engine::kDrawHandleLeft) ? 1 : 0)];
    } else {
      p.mesh = b.mesh[0];
    }
    f.meshes.push_back(p);
  }

  // What the fog hides entirely, or what is behind the camera, is not drawn.
  const bool fogOn = f.settings && f.settings->fog;
  const float hideBeyond = fogOn ? f.settings->fogEndDistance + 1.5f : draw.farClip;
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
                              if (p.alwaysInView) return false;
                              const glm::vec3 at(p.model[3]);
                              const float ahead = glm::dot(at - eye, forward);
                              return ahead < -2.0f || glm::length(at - eye) > hideBeyond;
                            }),
             list.end());
  std::sort(list.begin(), list.end(),
            [this](const Frame::Pending& a, const Frame::Pending& b) { return DrawOrder(a.mesh, b.mesh); });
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
  FindCovers(viewProj, width, height);
  BuildBackdrop(glm::inverse(viewProj), eye, width, height);

  // Shadows, then particles, in one quad buffer.
  for (const engine::ShadowItem& s : draw.shadows) {
    if (glm::length(s.caster - eye) > hideBeyond) continue;
    QuadGpu q;
    Put(q.centre, glm::vec3(s.caster.x, draw.groundY, s.caster.z), kShapeBlob);
    Put(q.u, glm::vec3(s.radius.x, 0, 0), 0);
    Put(q.v, glm::vec3(0, 0, s.radius.y), 0);
    Put(q.color, glm::vec4(0.1f, 0.08f, 0.12f, 0.34f * s.strength));
    f.quadGpu.push_back(q);
  }
  const int shadowCount = static_cast<int>(f.quadGpu.size());
  stats_.shadows = shadowCount;
  const glm::vec3 camUp = glm::normalize(glm::vec3(camRigid[1]));
  for (const engine::ParticleSystem* ps : draw.particles)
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
  gl_.Viewport(0, 0, width, height);
  gl_.Set(GlState::kDepthTest, true);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.Set(GlState::kCullFace, true);
  gl_.CullBack();
  gl_.FrontFace(GL_CW);  // the view's mirror turns outward-facing counter-clockwise triangles clockwise
  gl_.Set(GlState::kBlend, false);
  DrawMeshes(viewProj, eye, counter);
  // The backdrop fills what the meshes left, at the far plane, so covered pixels cost nothing.
  DrawBackdrop(counter);
  gl_.Set(GlState::kCullFace, false);
  gl_.Set(GlState::kBlend, true);
  gl_.BlendAlpha();
  gl_.DepthMask(false);
  if (!f.quadGpu.empty()) {
    gl_.BindArrayBuffer(quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.quadGpu.size() * sizeof(QuadGpu)),
                 f.quadGpu.data(), GL_STREAM_DRAW);
    DrawQuads(true, viewProj, eye, 0, shadowCount, counter);
    DrawQuads(false, viewProj, eye, shadowCount, stats_.particles, counter);
  }
  gl_.Set(GlState::kDepthTest, false);
  if (scissor) gl_.Set(GlState::kScissorTest, false);
}

void SceneRenderer::FindCovers(const glm::mat4& viewProj, int width, int height) {
  Frame& f = *frame_;
  const glm::vec2 pixels(static_cast<float>(width), static_cast<float>(height));
  for (const Frame::Pending& p : f.meshes) {
    if (!p.built || p.built->kind != engine::ModelKind::TrackSegment || f.covers.size() == Frame::kFew)
      continue;
    // The segment's top (see BuildTrackSegmentMesh), clipped to what the camera draws of it.
    const float hx = p.built->size.x * 0.5f, z0 = -kTrackBehind, z1 = p.built->size.z - kTrackBehind;
    glm::vec4 quad[4] = {
        viewProj * p.model * glm::vec4(-hx, 0, z0, 1), viewProj * p.model * glm::vec4(hx, 0, z0, 1),
        viewProj * p.model * glm::vec4(hx, 0, z1, 1), viewProj * p.model * glm::vec4(-hx, 0, z1, 1)};
    glm::vec4 nearSide[5], both[6];
    const int n = ClipPolygon(quad, 4, nearSide, [](glm::vec4 c) { return c.z + c.w; });
    const int m = ClipPolygon(nearSide, n, both, [](glm::vec4 c) { return c.w - c.z; });
    if (m < 3) continue;
    Cover cover;
    for (int i = 0; i < m; ++i)
      cover.points[cover.count++] = (glm::vec2(both[i]) / std::max(both[i].w, 1e-6f) * 0.5f + 0.5f) * pixels;
    cover.Finish();
    f.covers.push_back(cover);
  }
}

void SceneRenderer::BuildBackdrop(const glm::mat4& invViewProj, glm::vec3 eye, int width, int height) {
  Frame& f = *frame_;
  // The theme's gradient, or the fog's colour alone; a gradient without keys is white.
  const auto colorAt = [&](float t) { return f.sky ? f.sky->Evaluate(t) : stats_.fogColor; };
  const bool hasKeys = !f.sky || !f.sky->colorKeys().empty();
  const float firstTime = f.sky && hasKeys ? f.sky->colorKeys().front().time : 0.0f;
  const float start = f.settings ? f.settings->fogStartDistance : 15.0f;
  const float end = f.settings ? f.settings->fogEndDistance : 45.0f;
  // Each corner's ray meets a floor below the track; the theme's gradient runs from its far end (t = 0,
  // the fog colour) to the near one (t = 1) with the fog's distances, so the horizon is the fog.
  const auto gradientAt = [&](glm::vec2 ndc) {
    const glm::vec4 far = invViewProj * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
    if (!(dir.y < -1e-4f)) return 0.0f;
    const float dist = (-kFloorBelow - eye.y) / dir.y;
    return 1.0f - std::clamp((dist - start) / std::max(end - start, 0.001f), 0.0f, 1.0f);
  };
  constexpr int kColumns = kBackdropColumns, kRows = kBackdropRows;
  for (int row = 0; row <= kRows; ++row)
    for (int col = 0; col <= kColumns; ++col) {
      const glm::vec2 ndc(static_cast<float>(col) / kColumns * 2.0f - 1.0f,
                          static_cast<float>(row) / kRows * 2.0f - 1.0f);
      const float t = gradientAt(ndc);
      const glm::vec4 c = colorAt(t);
      f.skyCorners.push_back({ndc.x, ndc.y, c.x, c.y, c.z});
      f.skyT.push_back(t);
    }
  // Where the frame was cleared to the gradient's far colour (the fog's, in the game's themes), a cell
  // whose corners are all at it has nothing to draw: above the horizon and beyond the fog. Nor has a
  // cell under a track's top, which was drawn before it and hides it.
  const glm::ivec4 far = glm::ivec4(glm::round(glm::vec4(glm::vec3(colorAt(firstTime)), 1.0f) * 255.0f));
  const bool clearIsFar =
      hasKeys && far == glm::ivec4(glm::round(glm::vec4(glm::vec3(stats_.fogColor), 1.0f) * 255.0f));
  const glm::vec2 cellPixels(static_cast<float>(width) / kColumns, static_cast<float>(height) / kRows);
  // Which covers hold each corner, one bit each: a cell whose four corners share one is wholly inside it
  // (the covers are convex).
  std::array<uint64_t, (kColumns + 1) * (kRows + 1)> inside{};
  for (int row = 0; row <= kRows; ++row)
    for (int col = 0; col <= kColumns; ++col)
      for (size_t c = 0; c < f.covers.size(); ++c)
        if (f.covers[c].Contains(glm::vec2(col, row) * cellPixels, kCoverMargin))
          inside[static_cast<size_t>(row * (kColumns + 1) + col)] |= uint64_t{1} << c;
  const auto corners = [](int row, int col, int span) {
    return std::array<int, 4>{row * (kColumns + 1) + col, row * (kColumns + 1) + col + span,
                              (row + 1) * (kColumns + 1) + col + span, (row + 1) * (kColumns + 1) + col};
  };
  const auto shows = [&](int row, int col) {
    const std::array<int, 4> at = corners(row, col, 1);
    float most = 0.0f;
    uint64_t all = ~uint64_t{0};
    for (int i : at) {
      most = std::max(most, f.skyT[static_cast<size_t>(i)]);
      all &= inside[static_cast<size_t>(i)];
    }
    return !(clearIsFar && !(most > firstTime)) && all == 0;
  };
  const auto emit = [&](const std::array<int, 4>& at) {
    for (int k : {0, 1, 2, 0, 2, 3})
      f.skyIndices.push_back(static_cast<uint16_t>(at[static_cast<size_t>(k)]));
  };
  // A block of kBackdropBlock cells that all show goes out as one quad: fewer, larger triangles, which
  // the software rasteriser prefers; the gradient is smooth enough across it.
  for (int row = 0; row < kRows; ++row)
    for (int block = 0; block < kColumns; block += kBackdropBlock) {
      bool each[kBackdropBlock] = {};
      int showing = 0;
      for (int i = 0; i < kBackdropBlock; ++i) showing += (each[i] = shows(row, block + i)) ? 1 : 0;
      if (showing == kBackdropBlock) {
        emit(corners(row, block, kBackdropBlock));
        stats_.backdropCells += kBackdropBlock;
        continue;
      }
      for (int i = 0; i < kBackdropBlock; ++i)
        if (each[i]) emit(corners(row, block + i, 1));
      stats_.backdropCells += showing;
    }
}

void SceneRenderer::DrawBackdrop(DrawCounter& counter) {
  const Frame& f = *frame_;
  if (f.skyIndices.empty()) return;
  gl_.Set(GlState::kDepthTest, true);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.DepthMask(false);
  gl_.Set(GlState::kCullFace, false);
  gl_.Set(GlState::kBlend, false);
  gl_.UseProgram(skyProgram_);
  gl_.BindVertexArray(skyVao_);  // its element buffer takes the indices below
  gl_.BindArrayBuffer(skyBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.skyCorners.size() * sizeof(SkyVertex)),
               f.skyCorners.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.skyIndices.size() * sizeof(uint16_t)),
               f.skyIndices.data(), GL_STREAM_DRAW);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(f.skyIndices.size()), GL_UNSIGNED_SHORT, nullptr);
  counter.Add(static_cast<int>(f.skyIndices.size() / 3));
}

void SceneRenderer::SetMeshUniforms(bool matt, const glm::mat4& viewProj, glm::vec3 eye, bool fogOn) {
  const MeshUniforms& mu = matt ? mattu_ : mu_;
  gl_.UseProgram(matt ? mattProgram_ : meshProgram_);
  glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(mu.eye, eye.x, eye.y, eye.z);
  SendFog(matt ? mattu_.fog : mu_.fog, fogOn);
}

void SceneRenderer::SendFog(FogUniforms& u, bool fogOn) {
  const Frame& f = *frame_;
  const glm::vec4 color = stats_.fogColor;
  const glm::vec3 range(f.settings ? f.settings->fogStartDistance : 0.0f,
                        f.settings ? f.settings->fogEndDistance : 1.0f, fogOn ? 1.0f : 0.0f);
  if (u.sent && u.sentColor == color && u.sentRange == range) return;
  glUniform4f(u.color, color.x, color.y, color.z, color.w);
  glUniform3f(u.range, range.x, range.y, range.z);
  u.sentColor = color;
  u.sentRange = range;
  u.sent = true;
}

void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, glm::vec3 eye, DrawCounter& counter) {
  Frame& f = *frame_;
  if (f.meshGpu.empty()) return;
  gl_.DepthMask(true);  // each pass sets the depth writes it needs: the meshes write, what follows does not
  if (meshes_.dirty()) {
    // A model first met this frame: send the store again and point the vertex array at it.
    meshes_.Upload();
    gl_.Forget();  // the upload bound its buffers itself
    gl_.BindVertexArray(meshVao_);
    gl_.BindArrayBuffer(meshes_.vertexBuffer());
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshes_.indexBuffer());
  }
  gl_.BindVertexArray(meshVao_);
  gl_.BindArrayBuffer(instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.meshGpu.size() * sizeof(MeshInstanceGpu)),
               f.meshGpu.data(), GL_STREAM_DRAW);
  int program = -1;  // the groups come sorted by program: one switch at most
  for (const Frame::Group& g : f.groups) {
    const bool matt = Matt(g.mesh);
    if (program != static_cast<int>(matt)) {
      program = static_cast<int>(matt);
      SetMeshUniforms(matt, viewProj, eye, f.settings && f.settings->fog);
    }
    const size_t base = static_cast<size_t>(g.first) * sizeof(MeshInstanceGpu);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstanceGpu),
                            reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstanceGpu),
                          reinterpret_cast<void*>(base + offsetof(MeshInstanceGpu, color)));
    const MeshLibrary::Range& r = meshes_.range(g.mesh);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(r.firstIndex) * sizeof(uint32_t)),
                            g.count);
    counter.Add(static_cast<int>(r.indexCount / 3) * g.count);
  }
}

void SceneRenderer::DrawQuads(bool shadows, const glm::mat4& viewProj, glm::vec3 eye, int first, int count,
                              DrawCounter& counter) {
  if (count <= 0) return;
  const Frame& f = *frame_;
  QuadUniforms& u = shadows ? shadowu_ : qu_;
  gl_.UseProgram(shadows ? shadowProgram_ : quadProgram_);
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3f(u.eye, eye.x, eye.y, eye.z);
  SendFog(u.fog, f.settings && f.settings->fog);
  gl_.BindVertexArray(quadVao_);
  gl_.BindArrayBuffer(quadBuffer_);
  const size_t base = static_cast<size_t>(first) * sizeof(QuadGpu);
  for (GLuint i = 1; i <= 4; ++i)
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, sizeof(QuadGpu),
                          reinterpret_cast<void*>(base + (i - 1) * 4 * sizeof(float)));
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
  counter.Add(2 * count);
}

void SceneRenderer::DrawModels(std::span<const ModelInstance> models, const glm::mat4& view,
                               const glm::mat4& projection, DrawCounter& counter, bool flipped) {
  Frame& f = *frame_;
  f.Clear();
  for (const ModelInstance& m : models) {
    if (m.mesh == kNoMesh) continue;
    f.meshes.push_back({m.mesh, m.model, m.color});
  }
  std::sort(f.meshes.begin(), f.meshes.end(),
            [this](const Frame::Pending& a, const Frame::Pending& b) { return DrawOrder(a.mesh, b.mesh); });
  for (const Frame::Pending& p : f.meshes) {
    if (f.groups.empty() || f.groups.back().mesh != p.mesh)
      f.groups.push_back({p.mesh, static_cast<int>(f.meshGpu.size()), 0});
    ++f.groups.back().count;
    MeshInstanceGpu g;
    std::copy_n(glm::value_ptr(p.model), 16, g.model);
    Put(g.color, p.color);
    f.meshGpu.push_back(g);
  }
  const glm::mat4 v = kFlipZ * view;
  const glm::vec3 eye(glm::inverse(view)[3]);
  gl_.Set(GlState::kDepthTest, true);
  gl_.DepthFunc(GL_LEQUAL);
  gl_.Set(GlState::kCullFace, true);
  gl_.CullBack();
  gl_.FrontFace(flipped ? GL_CCW : GL_CW);
  gl_.Set(GlState::kBlend, false);
  stats_.fogColor = glm::vec4(0.0f);
  DrawMeshes(projection * v, eye, counter);
  gl_.Set(GlState::kCullFace, false);
  gl_.Set(GlState::kDepthTest, false);
  gl_.BindVertexArray(0);
  f.Clear();
}

}  // namespace gles
