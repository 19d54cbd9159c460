// The level's templates: the fruit template's shape, and that the shipped fruit and the obstacles, laid
// as the generator lays them, stand where a lowered knife meets them and stay inside their lane trigger.
#include "game/level/level_templates.h"

#include "game/level/catalogue_loader.h"
#include "game/level/knife_model.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

namespace {

// Measures the colliders of the level's templates, first on one fruit built in code and then on
// the shipped catalogues. The second test loads the catalogues, builds templates from them,
// instantiates copies and places them as on the main lane. It then compares the combined bounds of
// each copy with the lane anchor and trigger width from LevelLayout, so a change to the layout or
// to a fruit's size, scale or offset can make it fail.
TEST(LevelTemplates, AFruitTemplateIsARootWithKinematicTriggerPiecesAtTheOrigin) {
  engine::Engine eng;
  auto fruit = leveltest::Fruit("Melon", 2.0f, true, 4);
  fruit->size = glm::vec3(0.6f, 0.5f, 0.8f);
  engine::GameObject& root = BuildFruitTemplate(eng.assets(), *fruit);
  EXPECT_EQ(fruit->Template(), &root);
  EXPECT_EQ(root.tag(), Const::TagSliceParent);
  auto* s = root.GetComponent<Sliceable>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->data, fruit.get());
  // Both counts are asserted because the loop below indexes the two lists up to 3.
  ASSERT_EQ(s->childrens.size(), 4u);
  ASSERT_EQ(root.children().size(), 4u);
  float covered = 0.0f;
  for (size_t k = 0; k < 4; ++k) {
    engine::GameObject& piece = *root.children()[k];
    EXPECT_EQ(&s->childrens[k]->gameObject(), &piece);
    EXPECT_EQ(piece.tag(), Const::TagSlice);
    EXPECT_EQ(piece.localPosition(), glm::vec3(0.0f));
    // glm::quat takes w first, so this is the identity: a piece has no turn of its own.
    EXPECT_EQ(piece.localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(s->childrens[k]->isKinematic);
    EXPECT_FALSE(s->childrens[k]->useGravity);
    auto* box = piece.GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    // The depth 0.8 is cut into four slabs of 0.2 starting at z -0.4, -0.2, 0 and 0.2. The fruit
    // is centred on z but stands on y = 0.
    covered += box->size.z;
    engine::Aabb b = box->WorldBounds();
    EXPECT_NEAR(b.min.y, 0.0f, 1e-6f);
    EXPECT_NEAR(b.min.z, -0.4f + 0.2f * static_cast<float>(k), 1e-6f) << "slabs one after the other";
  }
  EXPECT_NEAR(covered, 0.8f, 1e-6f);
}

TEST(LevelTemplates, ShippedObjectsMeetALoweredKnifeAndStayInTheirLaneTrigger) {
  LevelCatalogues c;
  ASSERT_EQ(LoadLevelCatalogues(DefaultAssetFolder(), c), "");
  engine::Engine eng;
  LevelTemplates t = BuildLevelTemplates(eng, c);
  for (Skin* k : c.knives.Items()) {
    ASSERT_NE(k->Template(), nullptr);
    EXPECT_EQ(k->Template()->GetComponent<KnifeModel>()->skin, k);
  }
  ASSERT_TRUE(t.desk && t.metal && t.finish);
  EXPECT_EQ(t.desk->tag(), Const::TagDesk);
  EXPECT_EQ(t.metal->tag(), Const::TagMetal);
  EXPECT_EQ(t.finish->tag(), Const::TagFinish);

  const float laneX = LevelLayout::kMainLaneAnchor.x;
  const float triggerHalf = LevelLayout::kLaneTriggerSize.x * 0.5f;
  auto check = [&](engine::GameObject& o, const std::string& what) {
    // Starts inside out so that the first box replaces both corners. An object with no collider
    // keeps min.y at 1e9 and fails the first check instead of passing unnoticed.
    engine::Aabb all{glm::vec3(1e9f), glm::vec3(-1e9f)};
    std::vector<engine::BoxCollider*> boxes;
    // Colliders may sit on the root or, as with fruit, on its children, so both are gathered.
    if (auto* b = o.GetComponent<engine::BoxCollider>()) boxes.push_back(b);
    for (auto* ch : o.children()) boxes.push_back(ch->GetComponent<engine::BoxCollider>());
    for (auto* b : boxes) {
      engine::Aabb w = b->WorldBounds();
      all.min = glm::min(all.min, w.min);
      all.max = glm::max(all.max, w.max);
    }
    EXPECT_LT(all.min.y, 0.3f) << what << ": a blade reaching down to 0.3 must meet it";
    EXPECT_LE(all.min.x, laneX) << what;
    EXPECT_GE(all.max.x, laneX) << what;
    EXPECT_GT(all.min.x, laneX - triggerHalf) << what << ": out of its lane trigger";
    EXPECT_LT(all.max.x, laneX + triggerHalf) << what << ": out of its lane trigger";
    EXPECT_GT(all.min.x, 0.0f) << what << ": reaches into the other lane";
  };
  // Laid as the generator lays them on the main lane, turned as far as rotateY takes them.
  for (SliceableData* f : c.food.Items()) {
    // Checks the fruit unturned and after one step of rotateY, since a turn changes its width
    // across the lane: a piece 0.8 deep turned by 90 degrees is 0.8 wide.
    for (int turns = 0; turns < 2; ++turns) {
      engine::GameObject& copy = eng.Instantiate(*f->Template());
      copy.position(LevelLayout::kMainLaneAnchor + glm::vec3(f->positionXPlus, f->positionYPlus, 0.0f));
      copy.localScale(glm::vec3(f->scale));
      copy.RotateLocal(glm::vec3(0.0f, f->rotateY * static_cast<float>(turns), 0.0f));
      check(copy, f->name() + " turned " + std::to_string(turns));
    }
  }
  // The finish is left out because it spans both lanes and would fail the lane limits; it is
  // measured separately below.
  for (engine::GameObject* tmpl : {t.desk.get(), t.metal.get()}) {
    engine::GameObject& copy = eng.Instantiate(*tmpl);
    // The same scale and main-lane x offset that the generator's tests expect of a laid obstacle.
    copy.localScale(glm::vec3(0.45f, 0.8f, 1.0f));
    copy.position(LevelLayout::kMainLaneAnchor + glm::vec3(-0.0408f, 0.0f, 0.0f));
    check(copy, tmpl->name());
  }
  // Measured on the template itself, not on a laid copy, so its lowest point must be at -0.75 for
  // the finish to touch y = 0 once raised by 0.75.
  engine::Aabb f = t.finish->GetComponent<engine::BoxCollider>()->WorldBounds();
  // The finish must reach past the outer edge of both lane triggers, on either side.
  EXPECT_LT(f.min.x, LevelLayout::kSecondLaneAnchor.x - triggerHalf);
  EXPECT_GT(f.max.x, LevelLayout::kMainLaneAnchor.x + triggerHalf);
  EXPECT_NEAR(f.min.y + 0.75f, 0.0f, 1e-6f) << "laid at y = 0.75 it stands on the track";
}

}  // namespace
