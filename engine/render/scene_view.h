// What a renderer's 3D view draws, as plain data: the models it may build (described by their sizes,
// colours and outlines, not by what they stand for) and, each frame, the camera, fog, backdrop, the
// placed models, blob shadows and particle systems. A SceneView (the game's, bound in the project
// container) fills it; a renderer reads it and knows nothing of what the objects mean.
//
// Lifetimes: Models() only grows, and an index into it (DrawItem::model) stays valid for the view's
// life. A SceneDraw is the renderer's, cleared and refilled by Collect each frame; the pointers in it
// (fog, backdrop, particle systems) point into the engine's scenes and hold for that frame only.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Gradient;
class ParticleSystem;
class RenderSettings;

// --- models ---------------------------------------------------------------------------------------------

enum class ModelKind : uint8_t {
  Fruit,         // FruitMeshDesc, cut into pieces
  Knife,         // KnifeMeshDesc, in four variants (whole or broken, handle right or left)
  Board,         // a wooden board standing on its origin, `size` its volume; matt
  Metal,         // a metal block standing on its origin, `size` its volume
  Finish,        // a finish line centred on its origin, `size` its volume; matt
  TrackSegment,  // a stretch of track, its top at y = 0, `size.z` long along +z; matt, tinted per draw
};

// The solid a fruit's skin follows (each a field the builder samples).
enum class FruitBody : uint8_t { Sphere, Ellipsoid, Banana, Pear, Cone, Cylinder };

struct FruitMeshDesc {
  FruitBody body = FruitBody::Sphere;
  glm::vec3 size{0.5f};  // model units: the whole fruit, its bottom at the origin
  int pieces = 2;        // slabs one after the other along z (at least 1 is built)
  glm::vec4 bodyColor{1.0f};
  glm::vec4 juiceA{1.0f};  // the flesh takes its colour between these two
  glm::vec4 juiceB{1.0f};
};

// A blade's outline: spine and edge heights along it, u = 0 at the heel and 1 at the tip (model units).
struct BladeProfile {
  float length = 0.7f;
  float spine = 0.045f, spineSlope = 0.0f;  // y at the heel, change by the tip
  float edge = -0.17f, edgeSlope = 0.0f;
  float tipFrom = 1.0f;  // from here on spine and edge meet at tipY; 1: a square end
  float tipY = 0.0f;
  float spineEase = 2.0f, edgeEase = 2.0f;  // how the tip curve bends (exponents)
  float edgeBelly = 0.0f;                   // a belly: extra depth in the middle of the edge
  float serration = 0.0f;                   // tooth depth
  int stations = 48;                        // samples along the blade before straight runs are merged
};

struct KnifeMeshDesc {
  BladeProfile blade;
  glm::vec4 bladeColor{0.85f, 0.87f, 0.9f, 1.0f};
  glm::vec4 handleColor{0.3f, 0.2f, 0.1f, 1.0f};
  bool crossguard = false;  // a crossguard at the heel instead of a bolster
  float handleY = 0.0f;     // the handle's axis, model units
};

struct ModelDesc {
  ModelKind kind = ModelKind::Board;
  FruitMeshDesc fruit;   // Fruit only
  KnifeMeshDesc knife;   // Knife only
  glm::vec3 size{1.0f};  // the props' volume
  std::string icon;      // a sprite to draw this model into (Fruit and Knife); empty: none
};

// --- one frame ------------------------------------------------------------------------------------------

enum DrawFlags : uint8_t {
  kDrawClosed = 1,        // a fruit piece between two in place: the version without cut faces
  kDrawBroken = 2,        // a knife: the broken variant
  kDrawHandleLeft = 4,    // a knife: mirrored, the handle to the left
  kDrawAlwaysInView = 8,  // long (track): never left out for its distance
};

struct DrawItem {
  glm::mat4 world{1.0f};
  glm::vec4 color{1.0f};  // multiplies the model's colours
  uint32_t model = 0;     // index into SceneView::Models()
  uint16_t part = 0;      // a fruit's piece
  uint8_t flags = 0;      // DrawFlags
};

// A soft blob on the ground under `caster`, `radius` its half sizes along x and z.
struct ShadowItem {
  glm::vec3 caster{0.0f};
  glm::vec2 radius{0.0f};
  float strength = 1.0f;  // 0..1
};

struct SceneDraw {
  SceneDraw();  // reserves the lists once, so that a frame allocates nothing

  bool hasCamera = false;
  glm::mat4 cameraWorld{1.0f};  // looking along its +z
  float fieldOfView = 60.0f;    // vertical, degrees
  float nearClip = 0.1f, farClip = 80.0f;
  const RenderSettings* fog = nullptr;  // null: no fog, the default clear colour
  const Gradient* backdrop = nullptr;   // far (t = 0) to near (t = 1); null: the fog colour
  float groundY = 0.0f;                 // where shadows lie
  std::vector<DrawItem> items;          // in the order met
  std::vector<ShadowItem> shadows;
  std::vector<const ParticleSystem*> particles;

  void Clear();
};

class SceneView {
 public:
  virtual ~SceneView() = default;
  // Describes every model the engine's asset scene holds templates for, once, before the first frame.
  virtual void LoadModels(Engine& engine) = 0;
  // This frame's view of the project scene and the active one; models first met are added to Models().
  virtual void Collect(Engine& engine, SceneDraw& out) = 0;
  virtual std::span<const ModelDesc> Models() const = 0;
};

}  // namespace engine
