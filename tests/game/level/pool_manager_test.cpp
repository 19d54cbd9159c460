// The level generator, driven by a small engine: what each level lays, the live bound, the finish,
// the stop tests after the finish, continuous runs, the obstacle draw and placement, rotateY.
#include "game/level/pool_manager.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using BrenvoLibs::Config;
using leveltest::LevelWorld;
using leveltest::Placement;
using leveltest::WorldOptions;

class PoolManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Config::ResetDefaults(); }
  void TearDown() override { Config::ResetDefaults(); }

  // Two fruit of different room, so that gaps tell which came before.
  void TwoFruit(LevelWorld& w) {
    w.food.Add(leveltest::Fruit("Default", 1.0f));
    w.food.Add(leveltest::Fruit("Long", 2.0f));
  }
  static float DistanceOf(const LevelWorld& w, int32_t skinId) {
    return static_cast<SliceableData&>(w.food.GetSkinById(skinId)).distance;
  }
  static bool IsObstacle(const Placement& p) { return p.tag == Const::TagDesk || p.tag == Const::TagMetal; }

  // Along each lane: the first object is a fruit; an obstacle follows a fruit at half its room plus 1;
  // a fruit follows at its own room.
  void ExpectLaneRules(const LevelWorld& w) {
    for (int lane = 0; lane < 2; ++lane) {
      std::vector<Placement> seq = w.Lane(lane);
      ASSERT_FALSE(seq.empty());
      EXPECT_EQ(seq.front().tag, Const::TagSliceParent) << "lane " << lane << " starts with an obstacle";
      for (size_t i = 1; i < seq.size(); ++i) {
        const Placement& a = seq[i - 1];
        const Placement& b = seq[i];
        if (IsObstacle(b)) {
          ASSERT_FALSE(IsObstacle(a)) << "two obstacles in a row on lane " << lane << " at z " << b.z;
          EXPECT_NEAR(b.z - a.z, DistanceOf(w, a.skinId) * 0.5f + 1.0f, 1e-3f);
        } else {
          EXPECT_NEAR(b.z - a.z, DistanceOf(w, b.skinId), 1e-3f);
        }
      }
    }
  }
};

struct LevelCase {
  int32_t level;
  bool desk;   // wooden boards may appear
  bool metal;  // metal may appear
};

class PoolManagerLevelTest : public PoolManagerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(PoolManagerLevelTest, EachLevelLaysItsKindsWithinTheLiveBoundAndThePoolsNeverGrow) {
  const LevelCase c = GetParam();
  LevelWorld w;
  TwoFruit(w);
  WorldOptions o;
  o.level = c.level;
  o.rig = true;
  o.poolSize = LevelLayout::kPoolSize;
  o.poolSizeObstacle = LevelLayout::kPoolSizeObstacle;
  w.Load(o);
  w.Frame();
  const size_t fruitCopies = w.mainPool->Copies().size();
  const size_t obstacleCopies = w.mainPool->ObstacleCopies().size();
  ASSERT_EQ(fruitCopies, static_cast<size_t>(2 * LevelLayout::kPoolSize));
  for (int i = 0; i < 1200; ++i) {  // 20 s at 8 units/s
    w.Frame();
    ASSERT_LE(LevelWorld::Out(*w.mainPool), o.nObjectsLive + 1);
    ASSERT_LE(LevelWorld::Out(*w.secondPool), o.nObjectsLive + 1);
  }
  EXPECT_GT(w.Lane(0).size(), 90u) << "the triggers give objects back, so the lanes keep going";
  std::set<std::string, std::less<>> tags;
  for (const Placement& p : w.placements) tags.insert(p.tag);
  EXPECT_TRUE(tags.count(Const::TagSliceParent));
  EXPECT_EQ(tags.count(Const::TagDesk) > 0, c.desk);
  EXPECT_EQ(tags.count(Const::TagMetal) > 0, c.metal);
  ExpectLaneRules(w);
  EXPECT_EQ(w.mainPool->Copies().size(), fruitCopies);
  EXPECT_EQ(w.secondPool->Copies().size(), fruitCopies);
  EXPECT_EQ(w.mainPool->ObstacleCopies().size(), obstacleCopies);
  EXPECT_EQ(w.secondPool->ObstacleCopies().size(), obstacleCopies);
  const auto& laid = w.gen->LaidCounts();
  EXPECT_EQ(static_cast<size_t>(laid.fruit + laid.desk + laid.metal), w.placements.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, PoolManagerLevelTest,
                         ::testing::Values(LevelCase{1, false, false}, LevelCase{2, true, false},
                                           LevelCase{3, true, false}, LevelCase{4, true, true},
                                           LevelCase{12, true, true}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                           return "Level" + std::to_string(i.param.level);
                         });

TEST_F(PoolManagerTest, ALaneNeverHoldsMoreThanTheBoundPlusOne) {
  LevelWorld w;
  TwoFruit(w);
  WorldOptions o;
  o.level = 4;
  o.nObjectsLive = 5;
  w.Load(o);
  w.Frames(30);  // no triggers: nothing comes back
  EXPECT_EQ(GeneratorData::CountObjMain(), 6);
  EXPECT_EQ(GeneratorData::CountObjSecond(), 6);
  EXPECT_EQ(LevelWorld::Out(*w.mainPool), 6);
  EXPECT_EQ(LevelWorld::Out(*w.secondPool), 6);
  EXPECT_EQ(w.Lane(0).size(), 6u);

  // One given back: exactly one more is laid on that lane.
  LevelWorld::GiveBack(*w.mainPool->Copies()[0], true);
  w.Frames(5);
  EXPECT_EQ(w.Lane(0).size(), 7u);
  EXPECT_EQ(w.Lane(1).size(), 6u);
}

TEST_F(PoolManagerTest, TheFinishLiesFourBeyondTheFarthestObjectAtTheCentre) {
  LevelWorld w;
  TwoFruit(w);
  WorldOptions o;
  o.level = 2;
  o.rig = true;
  w.Load(o);
  w.Frames(120);
  EXPECT_FALSE(w.gen->FinishObject());
  for (int i = 0; i < w.aim->Goal(); ++i) w.aim->AddPoints();
  ASSERT_TRUE(GeneratorData::Complete());
  w.Frames(600);
  engine::GameObject* finish = w.gen->FinishObject().get();
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->tag(), Const::TagFinish);
  EXPECT_EQ(finish->parent(), nullptr);
  float farthest = 0.0f;
  for (const Placement& p : w.placements) farthest = std::max(farthest, p.z);
  EXPECT_FLOAT_EQ(finish->position().x, 0.0f);
  EXPECT_FLOAT_EQ(finish->position().y, 0.75f);
  EXPECT_FLOAT_EQ(finish->position().z, farthest + 4.0f);
  EXPECT_FLOAT_EQ(w.gen->MaxZ(), farthest);
  EXPECT_FLOAT_EQ(w.gen->CurMainPos().z, farthest + 4.0f);
  int finishes = 0;
  for (const auto& obj : w.eng->activeScene()->objects())
    finishes += obj->CompareTag(Const::TagFinish) ? 1 : 0;
  EXPECT_EQ(finishes, 1);
  ExpectLaneRules(w);
}

TEST_F(PoolManagerTest, AfterTheFinishTheSecondLaneStopTestIsStrictAndTheMainLaneStops) {
  // One fruit of room 1 (MaxDistance 1); the second lane starts 1 behind the main lane.
  LevelWorld w;
  w.food.Add(leveltest::Fruit("Default", 1.0f));
  WorldOptions o;
  o.nObjectsLive = 100;
  o.mainAnchor = glm::vec3(0.6f, 0.0f, 0.0f);
  o.secondAnchor = glm::vec3(-0.6f, 0.0f, -1.0f);
  w.Load(o);
  w.Frames(3);  // main at 1, 2, 3; second at 0, 1, 2
  GeneratorData::Complete(true);
  w.Frame();  // the main lane's step lays the finish; second: 2 + 1 > 3 is false, so it lays at 3
  ASSERT_TRUE(w.gen->FinishObject());
  EXPECT_FLOAT_EQ(w.gen->FinishObject()->position().z, 7.0f);
  w.Frames(10);
  std::vector<float> mainZ, secondZ;
  for (const Placement& p : w.Lane(0)) mainZ.push_back(p.z);
  for (const Placement& p : w.Lane(1)) secondZ.push_back(p.z);
  EXPECT_EQ(mainZ, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(secondZ, (std::vector<float>{0, 1, 2, 3}))
      << "z + MaxDistance == maxZ still lays on the second lane";
  // The finish step placed nothing but counted.
  EXPECT_EQ(GeneratorData::CountObjMain(), 4);
  EXPECT_EQ(GeneratorData::CountObjSecond(), 4);
  EXPECT_EQ(w.gen->LaidCounts().fruit, 7);
}

TEST_F(PoolManagerTest, TheObstacleDrawHonoursBothThresholds) {
  struct Case {
    int32_t level;
    float percent, percentMin;
    bool obstacles;
  };
  // A draw equal to a threshold gives a fruit; up to level 10 the smaller threshold applies.
  for (Case c : {Case{5, 1.0f, 0.0f, false}, Case{11, 1.0f, 0.0f, true}, Case{5, 0.0f, 1.0f, false},
                 Case{5, 1.0f, 1.0f, true}, Case{11, 0.0f, 1.0f, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " percent " + std::to_string(c.percent) + " min " +
                 std::to_string(c.percentMin));
    Config::ObstaclePercent = c.percent;
    Config::ObstaclePercentMin = c.percentMin;
    Config::ContinousFruitPercent = -1.0f;  // no runs
    LevelWorld w;
    TwoFruit(w);
    WorldOptions o;
    o.level = c.level;
    o.nObjectsLive = 40;
    w.Load(o);
    w.Frames(20);
    int obstacles = 0;
    for (const Placement& p : w.placements) obstacles += IsObstacle(p) ? 1 : 0;
    if (c.obstacles)
      EXPECT_EQ(obstacles, 20) << "every second step of each lane is an obstacle";
    else
      EXPECT_EQ(obstacles, 0);
  }
}

TEST_F(PoolManagerTest, ObstaclesArePlacedWithTheirScaleAndSidewaysOffsets) {
  Config::ObstaclePercent = 1.0f;  // every draw places an obstacle
  Config::ObstaclePercentMin = 1.0f;
  LevelWorld w;
  TwoFruit(w);
  WorldOptions o;
  o.level = 4;
  o.nObjectsLive = 60;
  w.Load(o);
  w.Frames(40);
  ExpectLaneRules(w);
  int seen = 0;
  for (const Pool* pool : {w.mainPool, w.secondPool}) {
    const bool main = pool == w.mainPool;
    const glm::vec3 anchor = main ? o.mainAnchor : o.secondAnchor;
    for (auto* c : pool->ObstacleCopies()) {
      if (!c->activeSelf()) continue;
      ++seen;
      EXPECT_FLOAT_EQ(c->position().x, anchor.x + (main ? -0.0408f : 0.0442f));
      EXPECT_FLOAT_EQ(c->position().y, anchor.y);
      EXPECT_EQ(c->localScale(), glm::vec3(0.45f, 0.8f, 1.0f));
    }
  }
  EXPECT_EQ(seen, 40);
  // The cursor keeps its x: the fruit after an obstacle is back on the anchor's x.
  for (const Placement& p : w.Lane(0)) {
    if (!IsObstacle(p)) {
      EXPECT_FLOAT_EQ(p.position.x, o.mainAnchor.x);
    }
  }
}

struct RunCase {
  const char* name;
  int32_t level;
  int32_t points;  // of the goal 500 (levels 10 and up)
  float percent;   // ContinousFruitPercent
  bool run;        // a run starts at the first obstacle
  bool spent;      // the level's chance is used up
};

TEST_F(PoolManagerTest, AContinuousRunStartsOnceAtTheFirstQualifyingObstacle) {
  for (RunCase c : {RunCase{"in the window", 11, 175, 1.0f, true, true},
                    RunCase{"at the window's ends", 11, 150, 1.0f, true, true},
                    RunCase{"draw gives no run", 11, 175, -1.0f, false, true},
                    RunCase{"fill below the window", 11, 149, 1.0f, false, false},
                    RunCase{"fill above the window", 11, 201, 1.0f, false, false},
                    RunCase{"level 10 has none", 10, 175, 1.0f, false, false}}) {
    SCOPED_TRACE(c.name);
    Config::ObstaclePercent = 1.0f;  // every draw places an obstacle
    Config::ObstaclePercentMin = 1.0f;
    Config::ContinousFruitPercent = c.percent;
    LevelWorld w;
    TwoFruit(w);
    WorldOptions o;
    o.level = c.level;
    o.nObjectsLive = 100;
    w.Load(o);
    w.Frame();  // LevelAim's first frame fixes the goal; both lanes lay their first fruit
    ASSERT_EQ(w.aim->Goal(), 500);
    for (int i = 0; i < c.points; ++i) w.aim->AddPoints();
    w.Frame();  // main: the first obstacle; second: a fruit when a run started, else an obstacle
    EXPECT_EQ(!w.gen->ContinousAvai(), c.spent);
    w.Frames(40);

    // Fruit steps of both lanes between the first obstacle and the next one.
    std::vector<Placement> byTime = w.placements;
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const Placement& a, const Placement& b) { return a.frame < b.frame; });
    size_t first = 0;
    while (first < byTime.size() && !IsObstacle(byTime[first])) ++first;
    ASSERT_LT(first, byTime.size());
    int between = 0;
    for (size_t i = first + 1; i < byTime.size() && !IsObstacle(byTime[i]); ++i) ++between;
    if (c.run) {
      EXPECT_GE(between, 10);
      EXPECT_LE(between, 20);
      EXPECT_EQ(between % 2, 0) << "the run's length is doubled for the two lanes";
    } else {
      EXPECT_LE(between, 1);
    }
  }
}

TEST_F(PoolManagerTest, RotateYAddsUpOnReusedCopiesAndOffsetsMoveOnlyTheCopy) {
  LevelWorld w;
  auto fruit = leveltest::Fruit("Default", 1.5f, true, 2, 180.0f);
  fruit->positionXPlus = 0.1f;
  fruit->positionYPlus = 0.2f;
  fruit->scale = 1.25f;
  w.food.Add(std::move(fruit));
  WorldOptions o;
  o.nObjectsLive = 0;  // one object out per lane
  o.poolSize = 1;
  w.Load(o);
  engine::GameObject* copy = nullptr;
  for (int placement = 1; placement <= 4; ++placement) {
    w.Frame();
    copy = w.mainPool->Copies()[0];
    ASSERT_TRUE(copy->activeSelf());
    EXPECT_EQ(w.mainPool->Copies().size(), 1u) << "the given-back copy is laid again";
    const bool turned = placement % 2 == 1;
    EXPECT_NEAR(std::fabs(copy->rotation().w), turned ? 0.0f : 1.0f, 1e-5f) << "placement " << placement;
    EXPECT_NEAR(copy->position().x, o.mainAnchor.x + 0.1f, 1e-6f);
    EXPECT_NEAR(copy->position().y, o.mainAnchor.y + 0.2f, 1e-6f);
    EXPECT_NEAR(copy->position().z, o.mainAnchor.z + 1.5f * static_cast<float>(placement), 1e-5f);
    EXPECT_EQ(copy->localScale(), glm::vec3(1.25f));
    LevelWorld::GiveBack(*copy, true);
  }
  EXPECT_EQ(w.gen->CurMainPos().x, o.mainAnchor.x);
}

TEST_F(PoolManagerTest, WithNoUnlockedFruitNothingIsLaidButTheCountsStillRise) {
  LevelWorld w;
  w.food.Add(leveltest::Fruit("Locked", 1.0f, /*preunlocked=*/false));
  WorldOptions o;
  o.nObjectsLive = 3;
  w.Load(o);
  w.Frames(10);
  EXPECT_TRUE(w.placements.empty());
  EXPECT_EQ(GeneratorData::CountObjMain(), 4);
  EXPECT_EQ(GeneratorData::CountObjSecond(), 4);
}

TEST_F(PoolManagerTest, CreationResetsTheCountersAndRebuildsTheCatalogue) {
  GeneratorData::Complete(true);
  GeneratorData::OnActiveMain(7);
  LevelWorld w;
  TwoFruit(w);
  w.food.Add(leveltest::Fruit("Locked", 3.0f, false));
  WorldOptions o;
  o.poolSize = 3;
  w.store->SetInt("LockedIsUnlocked", 1);  // unlocked in the store since the catalogue was last built
  w.Load(o);
  w.eng->Tick(0.0f);  // the scene loads; the generator is created (its first frame runs too)
  EXPECT_FALSE(GeneratorData::Complete());
  EXPECT_EQ(w.food.TotalUnlockItems(), 3);
  EXPECT_FLOAT_EQ(w.food.MaxDistance(), 3.0f);
  EXPECT_EQ(w.mainPool->Copies().size(), 9u);
  EXPECT_EQ(w.secondPool->ObstacleCopies().size(), 4u);
}

}  // namespace
