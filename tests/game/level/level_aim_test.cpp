// The level goal and its gauge: the goal per level and the clamp's order, points up to the goal and the
// complete flag, the continuous-run window.
#include "game/level/level_aim.h"

#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/image.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/game_data.h"
#include "game/level/aim_holder.h"
#include "game/level/generator_data.h"
#include "game/level/sliceable_data.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using BrenvoLibs::Config;

// Runs a level goal and its gauge inside a real engine scene and checks how points move the fill,
// the complete flag and the continuous-run window. Load puts the level in the store, reads it into
// the game data, then builds the scene and ticks it once, which fixes the goal. Config values and
// the generator's flag are static and outlive a test, so the fixture restores the Config defaults
// on both sides of each one. The last test needs no scene and drives a bare AimHolder.
class LevelAimTest : public ::testing::Test {
 protected:
  void SetUp() override { Config::ResetDefaults(); }
  void TearDown() override { Config::ResetDefaults(); }

  // A scene with the level goal and its gauge; the goal's first frame has run.
  void Load(int32_t level) {
    // The level has to be stored before LoadGame reads it. A test that changes Config must do so
    // before calling Load, because the goal is fixed in the first frame.
    store.SetInt(Keys::Level, level);
    GameData::LoadGame(store);
    GeneratorData::Init();
    eng.RegisterScene("Game", [this](engine::Scene& s) {
      engine::GameObject& hud = s.CreateObject("Goal");
      holder = &hud.AddComponent<AimHolder>();
      image = &hud.AddComponent<engine::Image>();
      image->type(engine::Image::Type::Filled);
      holder->fill = image;
      aim = &s.CreateObject("LevelAim").AddComponent<LevelAim>();
      aim->aimHolder = holder;
    });
    eng.LoadScene("Game");
    // A tick of zero length runs the first frame without advancing time.
    eng.Tick(0.0f);
  }

  engine::PreferenceStore store{"/nonexistent/twinchop-test"};
  engine::Engine eng;
  // These three point at components the scene owns. They are null until Load has run the scene
  // builder.
  LevelAim* aim = nullptr;
  AimHolder* holder = nullptr;
  engine::Image* image = nullptr;
};

TEST_F(LevelAimTest, TheGoalGrowsWithTheLevelAndIsClampedLowerBoundFirst) {
  struct Case {
    int levelGoal, maxGoal, level, goal;
  };
  // The results fit LevelGoal * level + 20: level 9 gives 470, and level 10 gives 520, cut to 500.
  // The lower bound 20 is tested first, so with MaxGoal 10 a raw -10 gives 20 while a raw 70 gives
  // 10. INT_MAX at level 2 must give 500; a product wrapped to 32 bits would be -2 and end at 20.
  for (Case c : {Case{50, 500, 1, 70}, Case{50, 500, 2, 120}, Case{50, 500, 9, 470}, Case{50, 500, 10, 500},
                 Case{50, 500, 40, 500}, Case{-10, 500, 3, 20}, Case{50, 10, 1, 10}, Case{-10, 10, 3, 20},
                 Case{INT_MAX, 500, 2, 500}, Case{INT_MIN, 500, 2, 20}}) {
    Config::LevelGoal = c.levelGoal;
    Config::MaxGoal = c.maxGoal;
    EXPECT_EQ(LevelAim::GoalForLevel(c.level), c.goal)
        << "LevelGoal " << c.levelGoal << ", MaxGoal " << c.maxGoal << ", level " << c.level;
  }
}

TEST_F(LevelAimTest, TheFirstFrameSetsTheGaugeEmptyAndThePointThatReachesTheGoalCompletesIt) {
  Load(1);
  ASSERT_EQ(aim->Goal(), 70);
  EXPECT_EQ(holder->FillGoal(), 70);
  EXPECT_EQ(holder->Points(), 0);
  EXPECT_FLOAT_EQ(holder->FillAmount(), 0.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f) << "the gauge shows empty";
  for (int i = 0; i < 69; ++i) aim->AddPoints();
  EXPECT_FALSE(GeneratorData::Complete());
  EXPECT_TRUE(holder->Ready());
  EXPECT_FLOAT_EQ(holder->FillAmount(), 69.0f / 70.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 69.0f / 70.0f);
  aim->AddPoints();
  EXPECT_TRUE(GeneratorData::Complete());
  EXPECT_TRUE(holder->IsFull());
  EXPECT_FALSE(holder->Ready());
  aim->AddPoints();
  EXPECT_EQ(holder->Points(), 70) << "points stop at the goal";
  EXPECT_TRUE(GeneratorData::Complete());
  EXPECT_FLOAT_EQ(holder->FillAmount(), 1.0f);
}

TEST_F(LevelAimTest, TheContinuousWindowIsThirtyToFortyPercentInclusive) {
  Load(1);
  std::vector<int> inWindow;
  // The window is asked before the point is added, so each recorded number is the score it was
  // asked at. With goal 70, 30 percent is 21 and 40 percent is 28, which makes eight scores with
  // both ends included.
  for (int points = 0; points <= 40; ++points) {
    if (aim->GoalPercentContinous()) inWindow.push_back(points);
    aim->AddPoints();
  }
  ASSERT_FALSE(inWindow.empty());
  EXPECT_EQ(inWindow.front(), 21);
  EXPECT_EQ(inWindow.back(), 28);
  EXPECT_EQ(inWindow.size(), 8u);
}

TEST_F(LevelAimTest, ANonPositiveGoalHasNoWindowAndAFullGauge) {
  // Level 3 works out above the lower bound, so the upper bound 0 decides and the goal is 0.
  Config::MaxGoal = 0;
  Load(3);
  EXPECT_EQ(aim->Goal(), 0);
  EXPECT_FALSE(aim->GoalPercentContinous());
  EXPECT_FLOAT_EQ(holder->FillAmount(), 1.0f) << "no division by zero reaches the gauge";
}

TEST(AimHolder, FruitTiedGoalMatchesOnlyItsFruitWhileNotFull) {
  AimHolder h;
  SliceableData fruitA("A"), fruitB("B");
  const SliceableData* a = &fruitA;
  const SliceableData* b = &fruitB;
  h.SetAimData(a, 2);
  EXPECT_TRUE(h.MatchAndReady(a));
  EXPECT_FALSE(h.MatchAndReady(b));
  EXPECT_TRUE(h.Ready(b)) << "Ready ignores its argument";
  // Two points reach the goal of 2, so the tied fruit is now refused although it still matches.
  h.Points(2);
  EXPECT_FALSE(h.MatchAndReady(a));
  h.SetAimData(5);
  EXPECT_EQ(h.Points(), 0);
  EXPECT_EQ(h.TiedFruit(), a) << "the count-only form keeps the tied fruit";
}

}  // namespace
