// The track's leapfrogging segments, the level theme, and gradients.
#include "engine/engine.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_settings.h"
#include "game/core/config.h"
#include "game/level/level_theme.h"
#include "game/level/platform_manager.h"
#include "game/level/speed_helper.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the scenery that follows a run: track segments, theme colours and the gradients behind
// them. The track fixture lays two rows of two segments, 20 and 30 long, and steps the engine with
// zero-length ticks, so no time passes and the runner stays where RunnerAt puts it. The track also
// depends on the run speed, which is static, so TearDown sets it back to 0 for the next test. The
// theme test builds its own engine per seed, and the gradient test needs none.
class TrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BrenvoLibs::Config::ResetDefaults();
    eng.RegisterScene("Game", [this](engine::Scene& s) {
      runner = &s.CreateObject("Runner");
      auto seg = [&](const char* n, float x, float z) {
        engine::GameObject& o = s.CreateObject(n);
        o.position(glm::vec3(x, -0.5f, z));
        return o.ref();
      };
      pm = &s.CreateObject("Track").AddComponent<PlatformManager>();
      pm->gamePlayer = runner->ref();
      pm->_platform11 = seg("11", -1.0f, 0.0f);
      pm->_platform12 = seg("12", -1.0f, 20.0f);
      pm->_platform21 = seg("21", 1.0f, 0.0f);
      pm->_platform22 = seg("22", 1.0f, 30.0f);  // row 2 is 30 long
    });
    eng.LoadScene("Game");
    eng.Tick(0.0f);
  }
  void TearDown() override { SpeedHelper::OnGameOver(); }

  glm::vec3 Pos(const engine::ObjectRef& r) const { return r->position(); }
  void RunnerAt(float z) {
    runner->position(glm::vec3(0.0f, 0.0f, z));
    eng.Tick(0.0f);
  }

  engine::Engine eng;
  engine::GameObject* runner = nullptr;
  PlatformManager* pm = nullptr;
};

TEST_F(TrackTest, SegmentsLeapfrogPairByPairOnceTheRunnerIsStrictlyPast) {
  SpeedHelper::OnStartGame();
  RunnerAt(0.0f);
  EXPECT_FLOAT_EQ(pm->LengCompare(), 20.0f);
  RunnerAt(20.0f);  // not beyond
  EXPECT_FLOAT_EQ(Pos(pm->_platform11).z, 0.0f);
  RunnerAt(20.01f);
  // Segment 12 starts at 20 and is 20 long, so 11 lands beyond it at 40, two row lengths on. Row 2
  // moves 2 x 30 in the same frame although the runner has not reached 30: row 1 sets the trigger
  // point.
  EXPECT_EQ(Pos(pm->_platform11), glm::vec3(-1.0f, -0.5f, 40.0f));
  EXPECT_EQ(Pos(pm->_platform21), glm::vec3(1.0f, -0.5f, 60.0f)) << "row 2 steps by its own length";
  EXPECT_FALSE(pm->IsPlatform1());
  RunnerAt(40.0f);
  EXPECT_FLOAT_EQ(Pos(pm->_platform12).z, 20.0f);
  RunnerAt(40.5f);
  EXPECT_FLOAT_EQ(Pos(pm->_platform12).z, 60.0f);
  EXPECT_FLOAT_EQ(Pos(pm->_platform22).z, 90.0f);
  EXPECT_TRUE(pm->IsPlatform1());
}

TEST_F(TrackTest, AFarJumpMovesOnePairPerFrameAndAStoppedRunMovesNothing) {
  RunnerAt(0.0f);
  RunnerAt(500.0f);
  EXPECT_FLOAT_EQ(Pos(pm->_platform11).z, 0.0f) << "speed 0: the track stays";
  SpeedHelper::OnStartGame();
  std::vector<float> a, b;
  // The runner at 500 is far past both pairs, yet they take turns: 11 to 40, 12 to 60, 11 to 80,
  // 12 to 100, one move per frame.
  for (int i = 0; i < 4; ++i) {
    eng.Tick(0.0f);
    a.push_back(Pos(pm->_platform11).z);
    b.push_back(Pos(pm->_platform12).z);
  }
  EXPECT_EQ(a, (std::vector<float>{40, 40, 80, 80}));
  EXPECT_EQ(b, (std::vector<float>{20, 60, 60, 100}));
}

TEST(LevelTheme, ThePickedGradientColoursTheLineAndItsStartIsTheFog) {
  auto gradient = [](glm::vec4 a, glm::vec4 b, std::string n) {
    return engine::Gradient({{a, 0.0f}, {b, 1.0f}}, std::move(n));
  };
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    engine::Engine eng(engine::EngineOptions{seed});
    LevelTheme* theme = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::RenderSettings* fog = nullptr;
    eng.RegisterScene("Game", [&](engine::Scene& s) {
      fog = &s.CreateObject("Render").AddComponent<engine::RenderSettings>();
      engine::GameObject& o = s.CreateObject("Theme");
      line = &o.AddComponent<engine::LineRenderer>();
      theme = &o.AddComponent<LevelTheme>();
      theme->lineRenderer = line;
      theme->gradients = {gradient({1, 0, 0, 1}, {0, 0, 0, 1}, "red"),
                          gradient({0, 1, 0, 1}, {0, 0, 0, 1}, "green"),
                          gradient({0, 0, 1, 1}, {0, 0, 0, 1}, "blue")};
    });
    eng.LoadScene("Game");
    eng.Tick(0.0f);
    // Stops the test on a negative index, which the cast to size_t below would turn into a huge
    // one.
    ASSERT_GE(theme->Chosen(), 0);
    const engine::Gradient& picked = theme->gradients[static_cast<size_t>(theme->Chosen())];
    EXPECT_EQ(line->colorGradient.name(), picked.name());
    // The three gradients all end in black, so fog taken from the wrong end would fail here.
    EXPECT_EQ(fog->fogColor, picked.Evaluate(0.0f));
    seen.insert(theme->Chosen());
  }
  EXPECT_EQ(seen.size(), 3u) << "every theme can come up";
}

TEST(Gradient, EvaluatesBetweenKeysAndHoldsTheEnds) {
  engine::Gradient g(
      {{glm::vec4(1, 1, 1, 1), 1.0f}, {glm::vec4(0, 0, 0, 1), 0.25f}, {glm::vec4(1, 0, 0, 1), 0.5f}});
  EXPECT_FLOAT_EQ(g.colorKeys()[0].time, 0.25f) << "kept sorted";
  EXPECT_EQ(g.Evaluate(0.0f), glm::vec4(0, 0, 0, 1));
  // Halfway between the keys at 0.25 and 0.5, so halfway from black to red. These times and halves
  // are exact in binary, which is why EXPECT_EQ works on floats here.
  EXPECT_EQ(g.Evaluate(0.375f), glm::vec4(0.5f, 0, 0, 1));
  EXPECT_EQ(g.Evaluate(0.75f), glm::vec4(1, 0.5f, 0.5f, 1));
  EXPECT_EQ(g.Evaluate(2.0f), glm::vec4(1, 1, 1, 1));
  EXPECT_EQ(engine::Gradient().Evaluate(0.5f), glm::vec4(1.0f));
}

}  // namespace
