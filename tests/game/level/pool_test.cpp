// Lane pools: start copies and their order, growth, the scan from index 0, the "SliceParent" test,
// obstacle kinds, and putting fruit back together.
#include "game/level/pool.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

namespace {

using leveltest::MemoryStore;

// Builds a one-scene engine around a Pool and checks which copies it hands out and takes back.
// SetUp prepares a list of three fruits, builds the templates and lets the scene builder wire them
// into the pool, but leaves the pool empty. A test then picks its sizes through Init and works
// with Get, GetObs and ReInit. Copies are compared by address, so a reused one can be told from a
// new one. Get hands out inactive copies, so a test must call SetActive(true) to mark one as in
// use.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    food.Add(leveltest::Fruit("Default", 1.0f, true, 3));
    food.Add(leveltest::Fruit("Locked", 1.0f, false));
    food.Add(leveltest::Fruit("Pear", 1.0f, true, 2));
    food.Init(*store);
    eng.SetPrefs(store.get());
    for (SliceableData* f : food.Items()) BuildFruitTemplate(eng.assets(), *f);
    desk = BuildDeskTemplate(eng.assets()).ref();
    metal = BuildMetalTemplate(eng.assets()).ref();
    eng.RegisterScene("Game", [this](engine::Scene& s) {
      pool = &s.CreateObject("Pool").AddComponent<Pool>();
      pool->foodItems = &food;
      pool->desk = desk;
      pool->metal = metal;
    });
    eng.LoadScene("Game");
    eng.Tick(0.0f);
  }

  // Both sizes must be set before pool->Init, which makes the start copies from them: size counts
  // copies per unlocked fruit, sizeObstacle counts pairs of wood and metal.
  void Init(int32_t size, int32_t sizeObstacle) {
    pool->size = size;
    pool->sizeObstacle = sizeObstacle;
    pool->Init();
  }

  // store and food are declared before eng, so they are destroyed after it. The engine is given a
  // raw pointer to the store, and the pool one to food.
  std::unique_ptr<engine::PreferenceStore> store = MemoryStore();
  FoodItems food;
  engine::Engine eng;
  engine::ObjectRef desk, metal;
  Pool* pool = nullptr;
};

TEST_F(PoolTest, InitMakesInactiveChildCopiesOfEachUnlockedFruitThenAlternatingObstacles) {
  Init(2, 2);
  // Ids are positions in the food list, so the locked fruit at 1 leaves a gap: two copies of 0,
  // then two of 2.
  EXPECT_EQ(pool->CopySkinIds(), (std::vector<int32_t>{0, 0, 2, 2}));
  EXPECT_EQ(pool->ObstacleKinds(), (std::vector<int32_t>{0, 1, 0, 1}));
  for (auto* c : pool->Copies()) {
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->parent(), &pool->gameObject());
    EXPECT_EQ(c->tag(), Const::TagSliceParent);
  }
  EXPECT_EQ(pool->ObstacleCopies()[0]->tag(), Const::TagDesk);
  EXPECT_EQ(pool->ObstacleCopies()[1]->tag(), Const::TagMetal);
  // A copy lists its own pieces, not the template's.
  auto* s = pool->Copies()[0]->GetComponent<Sliceable>();
  ASSERT_EQ(s->childrens.size(), 3u);
  for (engine::Rigidbody* b : s->childrens) EXPECT_EQ(b->gameObject().parent(), pool->Copies()[0]);
  EXPECT_EQ(s->Data(), food.Items()[0]);
}

TEST_F(PoolTest, GetReusesTheLowestFreeWholeCopyAndGrowsOnlyWhenNoneIsFree) {
  Init(2, 0);
  engine::GameObject& a = pool->Get(0);
  EXPECT_EQ(&a, pool->Copies()[0]);
  EXPECT_FALSE(a.activeSelf()) << "the caller activates it";
  a.SetActive(true);
  engine::GameObject& b = pool->Get(0);
  EXPECT_EQ(&b, pool->Copies()[1]);
  b.SetActive(true);
  engine::GameObject& c = pool->Get(0);  // both in use: a new copy at the end
  // Init made 0, 0, 2, 2. The third request for fruit 0 finds both of its copies active and
  // appends a fifth, behind the other fruit's.
  EXPECT_EQ(pool->Copies().size(), 5u);
  EXPECT_EQ(&c, pool->Copies().back());
  EXPECT_EQ(pool->CopySkinIds().back(), 0);
  c.SetActive(true);
  a.SetActive(false);
  EXPECT_EQ(&pool->Get(0), &a) << "the scan starts at index 0";

  // An inactive copy whose root is not "SliceParent" is passed over.
  a.tag(Const::TagUnTag);
  b.SetActive(false);
  EXPECT_EQ(&pool->Get(0), &b);
  // Another fruit's copies never answer.
  EXPECT_EQ(&pool->Get(2), pool->Copies()[2]);
}

TEST_F(PoolTest, GetObsKeepsKindsApartAndMakesMetalUnderAnyOtherKind) {
  Init(0, 1);
  EXPECT_EQ(&pool->GetObs(0), pool->ObstacleCopies()[0]);
  EXPECT_EQ(&pool->GetObs(1), pool->ObstacleCopies()[1]);
  pool->ObstacleCopies()[0]->SetActive(true);
  engine::GameObject& wood = pool->GetObs(0);  // the only wooden one is out: a new wooden copy
  EXPECT_EQ(wood.tag(), Const::TagDesk);
  EXPECT_EQ(pool->ObstacleKinds(), (std::vector<int32_t>{0, 1, 0}));
  // No copy is kept under kind 2 yet, so a fourth one is made although the metal copy of kind 1 is
  // still free: the scan matches the kind, not the template.
  engine::GameObject& two = pool->GetObs(2);
  EXPECT_EQ(two.tag(), Const::TagMetal);
  EXPECT_EQ(pool->ObstacleKinds().back(), 2);
  EXPECT_EQ(&pool->GetObs(2), &two) << "kept under kind 2";
}

TEST_F(PoolTest, WithSizeZeroEveryGetMakesACopyUntilCopiesComeBack) {
  Init(0, 0);
  EXPECT_TRUE(pool->Copies().empty());
  pool->Get(0).SetActive(true);
  pool->Get(0).SetActive(true);
  EXPECT_EQ(pool->Copies().size(), 2u);
  pool->Copies()[0]->SetActive(false);
  // Copy 0 is free again, so this call takes it and the count stays at 2.
  pool->Get(0);
  EXPECT_EQ(pool->Copies().size(), 2u);
}

TEST_F(PoolTest, ReInitChildrenRestoresOnlyCutPiecesAndReInitFreesEveryCopy) {
  Init(1, 1);
  engine::GameObject& fruit = pool->Get(0);
  fruit.SetActive(true);
  auto* s = fruit.GetComponent<Sliceable>();
  engine::Rigidbody* cut = s->childrens[0];
  engine::Rigidbody* whole = s->childrens[1];
  // A cut as the knife makes it.
  cut->gameObject().tag(Const::TagSliced);
  cut->isKinematic = false;
  cut->useGravity = true;
  cut->velocity = glm::vec3(0.0f, 3.0f, 0.0f);
  cut->gameObject().localPosition(glm::vec3(0.1f, 1.0f, 0.2f));
  cut->gameObject().RotateLocal(glm::vec3(30.0f, 40.0f, 50.0f));
  // An uncut piece that something moved keeps its place.
  whole->gameObject().localPosition(glm::vec3(0.0f, 0.5f, 0.0f));
  fruit.tag(Const::TagUnTag);
  engine::GameObject& obstacle = pool->GetObs(1);
  obstacle.SetActive(true);
  // A copy that was never handed out, to show that ReInit leaves an inactive one inactive.
  engine::GameObject& idle = *pool->ObstacleCopies()[0];

  pool->ReInit();
  EXPECT_FALSE(fruit.activeSelf());
  EXPECT_FALSE(obstacle.activeSelf());
  EXPECT_FALSE(idle.activeSelf());
  EXPECT_EQ(fruit.tag(), Const::TagSliceParent);
  EXPECT_EQ(cut->gameObject().tag(), Const::TagSlice);
  EXPECT_TRUE(cut->isKinematic);
  EXPECT_FALSE(cut->useGravity);
  EXPECT_EQ(cut->velocity, glm::vec3(0.0f, 3.0f, 0.0f)) << "velocities are left alone";
  EXPECT_EQ(cut->gameObject().localPosition(), glm::vec3(0.0f));
  // glm::quat takes w first, so this is the identity rotation.
  EXPECT_EQ(cut->gameObject().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(whole->gameObject().localPosition(), glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(&pool->Get(0), &fruit) << "whole again, it is the first free copy";
}

}  // namespace
