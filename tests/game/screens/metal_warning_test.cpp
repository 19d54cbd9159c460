// The first metal block's warning: the lane's LIFT! tag comes up once a metal block (not a board) is
// within reach ahead of the knives while the run is on, goes when the block has passed, and never shows
// again once its marker is stored.
#include "game/screens/metal_warning.h"

#include "engine/prefs/preference_store.h"
#include "game/level/level_templates.h"
#include "game/level/pool.h"
#include "game/level/speed_helper.h"

#include "tests/game/level/level_world.h"
#include <gtest/gtest.h>

namespace {

class MetalWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    food.Add(leveltest::Fruit("Default", 1.0f, true, 3));
    food.Init(*store);
    eng.SetPrefs(store.get());
    for (SliceableData* f : food.Items()) BuildFruitTemplate(eng.assets(), *f);
    desk = BuildDeskTemplate(eng.assets()).ref();
    metal = BuildMetalTemplate(eng.assets()).ref();
  }
  void TearDown() override { SpeedHelper::OnGameOver(); }

  // The scene: two pools of a board and a metal block each, the runner at z 0, the menu gone.
  void Load() {
    eng.RegisterScene("Game", [this](engine::Scene& s) {
      for (size_t lane = 0; lane < 2; ++lane) {
        pools[lane] = &s.CreateObject(lane == 0 ? "MainPool" : "SecondPool").AddComponent<Pool>();
        pools[lane]->foodItems = &food;
        pools[lane]->desk = desk;
        pools[lane]->metal = metal;
        pools[lane]->size = 1;
        pools[lane]->sizeObstacle = 2;
        tags[lane] = &s.CreateObject(lane == 0 ? "LiftRight" : "LiftLeft");
        tags[lane]->SetActive(false);
      }
      runner = &s.CreateObject("Rig");
      menu = &s.CreateObject("Menu");
      menu->SetActive(false);
      warning = &s.CreateObject("MetalWarning").AddComponent<MetalWarning>();
      warning->pools = {pools[0], pools[1]};
      warning->tags = {tags[0], tags[1]};
      warning->runner = runner;
      warning->menu = menu;
    });
    eng.LoadScene("Game");
    eng.Tick(0.0f);
    for (Pool* p : pools) p->Init();
    SpeedHelper::OnStartGame();
  }
  // An obstacle of the lane's pool laid at `z`.
  engine::GameObject& Lay(size_t lane, int32_t isMetal, float z) {
    engine::GameObject& o = pools[lane]->GetObs(isMetal);
    o.position({0, 0, z});
    o.SetActive(true);
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Tick(1.0f / 60.0f);
  }

  std::unique_ptr<engine::PreferenceStore> store = leveltest::MemoryStore();
  FoodItems food;
  engine::Engine eng;
  engine::ObjectRef desk, metal;
  std::array<Pool*, 2> pools{};
  std::array<engine::GameObject*, 2> tags{};
  engine::GameObject* runner = nullptr;
  engine::GameObject* menu = nullptr;
  MetalWarning* warning = nullptr;
};

TEST_F(MetalWarningTest, TheFirstMetalBlockInReachRaisesItsLanesTagOnceForGood) {
  Load();
  Lay(0, 0, 5.0f);  // a board close ahead: no warning
  engine::GameObject& block = Lay(1, 1, 30.0f);
  Frames(2);
  EXPECT_FALSE(warning->Showing()) << "the board, and metal out of reach";
  menu->SetActive(true);
  runner->position({0, 0, 20.0f});
  Frames(2);
  EXPECT_FALSE(warning->Showing()) << "not over the menu";
  menu->SetActive(false);
  Frames(2);
  ASSERT_TRUE(warning->Showing());
  EXPECT_TRUE(tags[1]->activeSelf()) << "on the block's own lane";
  EXPECT_FALSE(tags[0]->activeSelf());
  EXPECT_FALSE(store->HasKey(MetalWarning::kDoneKey));

  runner->position({0, 0, 30.5f});  // the block has passed the knives
  Frames(1);
  EXPECT_FALSE(warning->Showing());
  EXPECT_FALSE(tags[1]->activeSelf());
  EXPECT_TRUE(store->HasKey(MetalWarning::kDoneKey));
  block.SetActive(false);
  Lay(0, 1, 40.0f);
  Frames(2);
  EXPECT_FALSE(warning->Showing()) << "warned once";
}

TEST_F(MetalWarningTest, NoWarningOnceTheMarkerIsStored) {
  store->SetInt(MetalWarning::kDoneKey, 1);
  Load();
  Lay(0, 1, 6.0f);
  Frames(3);
  EXPECT_FALSE(warning->Showing());
  EXPECT_FALSE(tags[0]->activeSelf());
}

}  // namespace
