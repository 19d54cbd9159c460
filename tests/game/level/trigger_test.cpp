// Lane triggers, through the engine's physics: a fruit is given back once however many of its pieces
// touch in one tick, obstacles are freed, anything else is ignored, and each trigger lowers its own lane.
#include "game/level/trigger.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

namespace {

class TriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    food.Add(leveltest::Fruit("Default", 1.0f, true, 3));
    food.Init(*store);
    eng.SetPrefs(store.get());
    BuildFruitTemplate(eng.assets(), *food.Items()[0]);
    desk = BuildDeskTemplate(eng.assets()).ref();
    metal = BuildMetalTemplate(eng.assets()).ref();
    finish = BuildFinishTemplate(eng.assets()).ref();
    eng.RegisterScene("Game", [this](engine::Scene& s) {
      pool = &s.CreateObject("Pool").AddComponent<Pool>();
      pool->foodItems = &food;
      pool->desk = desk;
      pool->metal = metal;
      pool->size = 2;
      pool->sizeObstacle = 1;
      rig = &s.CreateObject("Rig");
      rig->AddComponent<engine::Rigidbody>();
      rig->position(glm::vec3(0.0f, 0.0f, -10.0f));
      for (bool main : {true, false}) {
        engine::GameObject& t = s.CreateObject(main ? "MainTrigger" : "SecondTrigger", rig);
        t.localPosition(glm::vec3(main ? 0.6f : -0.6f, 1.0f, 0.0f));
        auto& box = t.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = glm::vec3(1.0f, 3.0f, 0.5f);
        t.AddComponent<Trigger>().mainPlayer = main;
      }
    });
    eng.LoadScene("Game");
    eng.Tick(0.0f);
    pool->Init();
    GeneratorData::Init();
  }

  engine::GameObject& Lay(engine::GameObject& copy, glm::vec3 at) {
    copy.position(at);
    copy.SetActive(true);
    return copy;
  }
  // Moves the rig to z in one physics tick.
  void RigTo(float z) {
    rig->GetComponent<engine::Rigidbody>()->MovePosition(glm::vec3(0.0f, 0.0f, z));
    eng.Tick(engine::Time::kFixedDeltaTime);
  }

  std::unique_ptr<engine::PreferenceStore> store = leveltest::MemoryStore();
  FoodItems food;
  engine::Engine eng;
  engine::ObjectRef desk, metal, finish;
  Pool* pool = nullptr;
  engine::GameObject* rig = nullptr;
};

TEST_F(TriggerTest, PiecesOfOneFruitInOneTickGiveItBackOnce) {
  engine::GameObject& fruit = Lay(pool->Get(0), glm::vec3(0.6f, 0.0f, 5.0f));
  GeneratorData::OnActiveMain(1);
  auto* s = fruit.GetComponent<Sliceable>();
  // One piece cut and flying, the others whole: all three inside the trigger after one tick.
  engine::GameObject& cut = s->childrens[0]->gameObject();
  cut.tag(Const::TagSliced);
  s->childrens[0]->isKinematic = false;
  cut.localPosition(glm::vec3(0.0f, 0.8f, 0.0f));
  RigTo(5.0f);
  EXPECT_FALSE(fruit.activeSelf());
  EXPECT_EQ(GeneratorData::CountObjMain(), 0) << "three pieces, one fruit, one count";
  EXPECT_EQ(GeneratorData::CountObjSecond(), 0);
  EXPECT_EQ(fruit.tag(), Const::TagSliceParent);
  EXPECT_EQ(cut.tag(), Const::TagSlice);
  EXPECT_EQ(cut.localPosition(), glm::vec3(0.0f));
  EXPECT_TRUE(s->childrens[0]->isKinematic);
}

TEST_F(TriggerTest, ObstaclesAreFreedAndOtherTagsIgnored) {
  engine::GameObject& wood = Lay(pool->GetObs(0), glm::vec3(-0.6f, 0.0f, 3.0f));
  engine::GameObject& iron = Lay(pool->GetObs(1), glm::vec3(-0.6f, 0.0f, 6.0f));
  engine::GameObject& line = eng.Instantiate(*finish, glm::vec3(0.0f, 0.75f, 9.0f), glm::quat(1, 0, 0, 0));
  engine::GameObject& other = Lay(pool->Get(0), glm::vec3(-0.6f, 0.0f, 12.0f));
  for (engine::Rigidbody* b : other.GetComponent<Sliceable>()->childrens) b->gameObject().tag("Untagged");
  for (float z = -9.0f; z <= 14.0f; z += 0.25f) RigTo(z);
  EXPECT_FALSE(wood.activeSelf());
  EXPECT_FALSE(iron.activeSelf());
  EXPECT_TRUE(line.activeSelf()) << "the finish line is the knife's business";
  EXPECT_TRUE(other.activeSelf());
  // The second lane's trigger lowers only its own count; it was never raised, so it goes below zero.
  EXPECT_EQ(GeneratorData::CountObjSecond(), -2);
  EXPECT_EQ(GeneratorData::CountObjMain(), 0);
}

TEST_F(TriggerTest, APieceWhoseFruitIsAlreadyGivenBackChangesNothing) {
  engine::GameObject& fruit = pool->Get(0);  // inactive: given back
  auto* piece =
      fruit.GetComponent<Sliceable>()->childrens[1]->gameObject().GetComponent<engine::BoxCollider>();
  Trigger* t = rig->children()[0]->GetComponent<Trigger>();
  t->OnTriggerEnter(*piece);
  EXPECT_EQ(GeneratorData::CountObjMain(), 0);
  EXPECT_FALSE(fruit.activeSelf());
}

}  // namespace
