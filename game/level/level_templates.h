// Builds the level's templates once, in the engine's dormant asset scene: one fruit template per fruit
// (set as the fruit's template), one knife model per knife skin, the wooden and metal obstacles and the
// finish line. Copies of them are made by the pools and the generator.
//
// A fruit template: a root tagged "SliceParent" with Sliceable (data, childrens); `pieces` direct
// children tagged "Slice", each at local (0, 0, 0) with no rotation, a kinematic body without gravity
// and a trigger box covering its slab of the fruit: the fruit spans `size` with its bottom at the root,
// cut into equal slabs along the run (z), the first slab at the back.
#pragma once

#include "engine/scene/object_ref.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
}  // namespace engine
class SliceableData;
class KnifeSkin;
struct LevelCatalogues;

struct LevelTemplates {
  engine::ObjectRef desk;    // tagged "Desk"
  engine::ObjectRef metal;   // tagged "Metal"
  engine::ObjectRef finish;  // tagged "Finish"
};

engine::GameObject& BuildFruitTemplate(engine::Scene& assets, SliceableData& fruit);
engine::GameObject& BuildKnifeTemplate(engine::Scene& assets, KnifeSkin& knife);
engine::GameObject& BuildDeskTemplate(engine::Scene& assets);
engine::GameObject& BuildMetalTemplate(engine::Scene& assets);
engine::GameObject& BuildFinishTemplate(engine::Scene& assets);

// All of the above in `engine.assets()`; sets every fruit's and knife skin's template. Call once.
LevelTemplates BuildLevelTemplates(engine::Engine& engine, LevelCatalogues& catalogues);
