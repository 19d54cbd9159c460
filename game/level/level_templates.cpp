// The level's templates, built in code from the catalogues.
#include "game/level/level_templates.h"

#include "engine/engine.h"
#include "game/core/const.h"
#include "game/level/catalogue_loader.h"
#include "game/level/knife_model.h"
#include "game/level/level_layout.h"
#include "game/level/sliceable.h"

#include <string>

namespace {

// Builds one object per fruit and knife, plus three tagged trigger boxes, in the engine's assets
// scene. BuildLevelTemplates runs the builders: those for fruit and knives store a reference to
// the new root in the catalogue item, while desk, metal and finish come back in the returned
// struct. Fruit and knife templates also point back at their catalogue items, so the catalogues
// must outlive them.
engine::GameObject& BoxTemplate(engine::Scene& assets, std::string name, std::string_view tag, glm::vec3 size,
                                glm::vec3 center) {
  engine::GameObject& o = assets.CreateObject(std::move(name));
  o.tag(tag);
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.isTrigger = true;
  box.size = size;
  box.center = center;
  return o;
}

}  // namespace

engine::GameObject& BuildFruitTemplate(engine::Scene& assets, SliceableData& fruit) {
  engine::GameObject& root = assets.CreateObject("Fruit " + fruit.name());
  root.tag(Const::TagSliceParent);
  auto& sliceable = root.AddComponent<Sliceable>();
  sliceable.data = &fruit;
  // A count of zero or less is built as one piece, which also keeps zero out of the division
  // below.
  const int pieces = fruit.pieces > 0 ? fruit.pieces : 1;
  const float slab = fruit.size.z / static_cast<float>(pieces);
  for (int k = 0; k < pieces; ++k) {
    engine::GameObject& piece = assets.CreateObject("Piece " + std::to_string(k), &root);
    piece.tag(Const::TagSlice);
    auto& body = piece.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, a piece is not moved by forces until other code changes its
    // body.
    body.isKinematic = true;
    body.useGravity = false;
    auto& box = piece.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = glm::vec3(fruit.size.x, fruit.size.y, slab);
    // Slabs lie side by side along z, centred on the root, with their base at y = 0. A depth of
    // 0.5 in 2 pieces gives slabs 0.25 thick, centred at z = -0.125 and 0.125.
    box.center =
        glm::vec3(0.0f, fruit.size.y * 0.5f, -fruit.size.z * 0.5f + (static_cast<float>(k) + 0.5f) * slab);
    sliceable.childrens.push_back(&body);
  }
  fruit.skinTemplate = root.ref();
  return root;
}

engine::GameObject& BuildKnifeTemplate(engine::Scene& assets, KnifeSkin& knife) {
  engine::GameObject& root = assets.CreateObject("Knife " + knife.name());
  root.AddComponent<KnifeModel>().skin = &knife;
  knife.skinTemplate = root.ref();
  return root;
}

engine::GameObject& BuildDeskTemplate(engine::Scene& assets) {
  const glm::vec3 s = LevelLayout::kDeskSize;
  // Raising the box by half its height puts its base at the object's origin: a height of 0.5 gives
  // a centre at y = 0.25.
  return BoxTemplate(assets, "Desk", Const::TagDesk, s, glm::vec3(0.0f, s.y * 0.5f, 0.0f));
}

engine::GameObject& BuildMetalTemplate(engine::Scene& assets) {
  const glm::vec3 s = LevelLayout::kMetalSize;
  return BoxTemplate(assets, "Metal", Const::TagMetal, s, glm::vec3(0.0f, s.y * 0.5f, 0.0f));
}

engine::GameObject& BuildFinishTemplate(engine::Scene& assets) {
  // Centred on its position: laid at y = 0.75 it stands on the track.
  return BoxTemplate(assets, "Finish", Const::TagFinish, LevelLayout::kFinishSize, glm::vec3(0.0f));
}

LevelTemplates BuildLevelTemplates(engine::Engine& engine, LevelCatalogues& catalogues) {
  engine::Scene& assets = engine.assets();
  for (SliceableData* fruit : catalogues.food.Items()) BuildFruitTemplate(assets, *fruit);
  // KnifeItems holds knife skins only.
  for (Skin* skin : catalogues.knives.Items()) BuildKnifeTemplate(assets, *static_cast<KnifeSkin*>(skin));
  LevelTemplates t;
  t.desk = BuildDeskTemplate(assets).ref();
  t.metal = BuildMetalTemplate(assets).ref();
  t.finish = BuildFinishTemplate(assets).ref();
  return t;
}
