// Whole level attempts played headless, in process: what each level lays, how runs end, the combo and the
// run speed, the lanes' live bound and the pools.
#include "app/session.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "game/core/brenvo_utils.h"
#include "game/core/config.h"
#include "game/core/game_layout.h"
#include "game/core/run_log.h"
#include "game/level/generator_data.h"
#include "game/level/level_layout.h"
#include "game/level/pool.h"
#include "game/level/pool_manager.h"
#include "game/level/speed_helper.h"
#include "game/scoring/score_manager.h"
#include "game/screens/coin_counter.h"
#include "game/screens/win_celebration.h"

#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

struct Attempt {
  TempDir dir;
  std::unique_ptr<app::Session> session;

  // A fresh player at `level`, driven by the autoplayer or by a script.
  Attempt(int level, bool bot, const std::string& script = {}, uint64_t seed = 1,
          const std::string& prefs = {}) {
    std::ofstream(dir.File("prefs.json")) << R"({"format":1,"values":{"Level":)" << level << prefs << "}}";
    app::Options o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dir.path;
    o.bot = bot;
    if (!script.empty()) {
      o.scriptFile = dir.File("script.txt");
      std::ofstream(o.scriptFile) << script;
    }
    session = std::make_unique<app::Session>(o);
    std::string error;
    EXPECT_TRUE(session->Init(&error)) << error;
  }
  engine::Scene& scene() { return *session->engine().activeScene(); }
  PoolManager& generator() { return *scene().Find("Level")->GetComponent<PoolManager>(); }
  // Plays to the end of the attempt (or `maxSeconds`), calling `each` after every frame.
  void Play(double maxSeconds = 300, const std::function<void()>& each = {}) {
    // The boot screen comes first; the checks are about the play scene.
    while (session->engine().time().time < maxSeconds && session->Step())
      if (each && session->engine().activeScene()->name() == "Game") each();
  }
  const AttemptSummary& attempt() { return session->log().attempts().back(); }
  std::vector<RunEvent> Events(RunEventType type) {
    std::vector<RunEvent> out;
    for (const RunEvent& e : session->log().events())
      if (e.type == type) out.push_back(e);
    return out;
  }
};

TEST(RunScenario, EachLevelLaysItsObstaclesAndTheBotWins) {
  struct Case {
    int level;
    bool desk, metal;
  };
  for (Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, false}, Case{4, true, true},
                 Case{11, true, true}}) {
    Attempt run(c.level, true);
    run.Play();
    const AttemptSummary& a = run.attempt();
    EXPECT_EQ(a.result, AttemptSummary::Result::Win) << "level " << c.level;
    EXPECT_GT(a.laidFruit, 0);
    EXPECT_EQ(a.laidDesk > 0, c.desk) << "level " << c.level;
    EXPECT_EQ(a.laidMetal > 0, c.metal) << "level " << c.level;
    EXPECT_EQ(a.points, a.goal);
  }
}

TEST(RunScenario, FinishIsLaidFourBeyondTheFarthestObjectAndWinsThreeTenthsLater) {
  Attempt run(4, true);
  // Watched while the attempt's own scene is up (the autoplayer then takes the next level).
  int first = -1;  // the engine's count of scene loads while it was up (a later scene may reuse its address)
  bool sawFinish = false;
  run.Play(300, [&] {
    const int loads = run.session->engine().sceneLoads();
    if (first < 0) first = loads;
    if (loads != first) return;
    PoolManager& gen = run.generator();
    engine::GameObject* finish = gen.FinishObject().get();
    if (!finish || sawFinish) return;
    sawFinish = true;
    EXPECT_FLOAT_EQ(finish->position().x, 0.0f);
    EXPECT_FLOAT_EQ(finish->position().y, 0.75f);
    EXPECT_FLOAT_EQ(finish->position().z, gen.MaxZ() + 4.0f);
    for (const auto& o : run.scene().objects()) {
      if (o->activeInHierarchy() &&
          (o->CompareTag("SliceParent") || o->CompareTag("Desk") || o->CompareTag("Metal"))) {
        EXPECT_LE(o->position().z, gen.MaxZ() + 1e-4f) << o->name();
      }
    }
  });
  EXPECT_TRUE(sawFinish);

  auto finishes = run.Events(RunEventType::Finish);
  auto overs = run.Events(RunEventType::GameOver);
  ASSERT_EQ(finishes.size(), 1u);
  ASSERT_EQ(overs.size(), 1u);
  EXPECT_EQ(overs[0].a, 1);
  EXPECT_NEAR(overs[0].t - finishes[0].t, 0.3, 1.0 / 60 + 1e-6);
}

TEST(RunScenario, HoldingThroughMetalBreaksTheKnifeAndLosesAtOnce) {
  Attempt run(4, false, "2.2 tap start\n2.3 press right\n2.3 press left\n");
  run.Play(120);
  auto breaks = run.Events(RunEventType::Break);
  auto overs = run.Events(RunEventType::GameOver);
  ASSERT_GE(breaks.size(), 1u);
  ASSERT_GE(overs.size(), 1u);
  EXPECT_EQ(overs[0].a, 0);
  EXPECT_EQ(overs[0].frame, breaks[0].frame) << "lost in the same tick as the break";
  EXPECT_EQ(run.attempt().result, AttemptSummary::Result::Lose);
  EXPECT_EQ(SpeedHelper::Speed(), 0.0f);
}

TEST(RunScenario, BothKnivesHeldBuildTheComboAndTheSpeedFollows) {
  Attempt both(1, false, "2.2 tap start\n2.3 press right\n2.3 press left\n");
  float top = 0;
  int topCombo = 1;
  both.Play(40, [&] {
    top = std::max(top, SpeedHelper::Speed());
    topCombo = std::max(topCombo, both.scene().container().Resolve<ScoreManager>()->Combo());
  });
  EXPECT_EQ(topCombo, 5);
  EXPECT_FLOAT_EQ(top, 8.0f) << "combo 5 runs at the top speed";

  Attempt one(1, false, "2.2 tap start\n2.3 press right\n");
  float topOne = 0;
  one.Play(40, [&] {
    topOne = std::max(topOne, SpeedHelper::Speed());
    EXPECT_EQ(one.scene().container().Resolve<ScoreManager>()->Combo(), 1);
  });
  EXPECT_LE(topOne, 2.2f + 1e-5f) << "one knife never builds the combo";
}

TEST(RunScenario, LanesStayWithinTheirBoundAndPoolsStopGrowing) {
  Attempt run(6, true);
  size_t poolsAtFull = 0;
  const int bound = LevelLayout::kNObjectsLive + 1;
  auto out = [&](const char* pool) {
    int n = 0;
    for (engine::GameObject* c : run.scene().Find(pool)->children()) n += c->activeSelf() ? 1 : 0;
    return n;
  };
  auto poolSize = [&] {
    return run.scene().Find("MainPool")->children().size() +
           run.scene().Find("SecondPool")->children().size();
  };
  run.Play(300, [&] {
    ASSERT_LE(GeneratorData::CountObjMain(), bound);
    ASSERT_LE(GeneratorData::CountObjSecond(), bound);
    ASSERT_LE(out("MainPool"), bound);
    ASSERT_LE(out("SecondPool"), bound);
    if (run.session->engine().time().frameCount == 180) poolsAtFull = poolSize();
  });
  EXPECT_EQ(run.attempt().result, AttemptSummary::Result::Win);
  EXPECT_GT(poolsAtFull, 0u);
  EXPECT_EQ(poolSize(), poolsAtFull) << "no pool grows once the lanes are full";
}

TEST(RunScenario, SameSeedSameTimeLine) {
  auto timeline = [](uint64_t seed) {
    Attempt run(5, true, {}, seed);
    run.Play();
    std::string s;
    for (const RunEvent& e : run.session->log().events())
      s += std::to_string(e.frame) + RunEventName(e.type) + std::to_string(e.a) + std::to_string(e.b) +
           std::to_string(e.c) + ";";
    return s;
  };
  std::string a = timeline(9);
  EXPECT_EQ(a, timeline(9));
  EXPECT_NE(a, timeline(10));
}

}  // namespace

// Pausing: the button stops the run (no tick moves the rig, nothing is cut) and lifts the held knives, so
// that after RESUME nothing is cut until the fingers press again; P and Esc toggle it; the menu has no run.
TEST(RunScenario, PauseStopsTheRunLiftsTheKnivesAndResumes) {
  Attempt a(1, false,
            "2.6 tap start\n3.0 press right\n3.0 press left\n5.0 tap pause\n7.0 tap resume\n8.0 press right\n"
            "8.0 press left\n10.5 press right\n10.5 press left\n");
  bool menuRefused = false;
  double zAtPause = -1, zBeforeResume = -2;
  int64_t pausedAt = -1, pressedAgain = -1;
  bool keyPaused = false, keyResumed = false;
  a.Play(30, [&] {
    engine::Engine& e = a.session->engine();
    const double now = e.time().unscaledTime;
    const double z = a.scene().Find(std::string(GameLayout::kRigName))->position().z;
    if (now < 2.5 && !menuRefused) menuRefused = !a.session->PauseRun();
    if (now > 5.05 && zAtPause < 0) zAtPause = z, pausedAt = e.time().frameCount;
    if (now > 6.9 && now < 6.95) zBeforeResume = z;
    if (now > 8.0 && pressedAgain < 0) pressedAgain = e.time().frameCount;
    // The keys, once the run is going again.
    if (now > 10.0 && !keyPaused) {
      e.input().KeyDown(engine::Key::P);
      keyPaused = true;
    } else if (keyPaused && !keyResumed && now > 10.2) {
      EXPECT_FALSE(a.session->PauseRun()) << "already paused by P";
      e.input().KeyUp(engine::Key::P);
      e.input().KeyDown(engine::Key::Escape);
      keyResumed = true;
    }
  });
  EXPECT_TRUE(menuRefused) << "no run to pause on the menu";
  EXPECT_DOUBLE_EQ(zAtPause, zBeforeResume) << "the rig stood still while paused";
  ASSERT_GT(pausedAt, 0);
  int cutsBefore = 0, cutsWhileLifted = 0, cutsAfter = 0;
  for (const RunEvent& c : a.Events(RunEventType::Cut)) {
    if (c.frame < pausedAt)
      ++cutsBefore;
    else if (c.frame < pressedAgain)
      ++cutsWhileLifted;
    else
      ++cutsAfter;
  }
  EXPECT_GT(cutsBefore, 0);
  EXPECT_EQ(cutsWhileLifted, 0) << "knives held through the pause were lifted";
  EXPECT_GT(cutsAfter, 0) << "pressed again after resuming, the knives chop";
  EXPECT_EQ(a.attempt().result, AttemptSummary::Result::Win) << "Esc resumed the run, pressed again it won";
}

// The win's show counts the score up to the run's score, lands exactly the level's coins on the balance, and
// has its new-best moment only when the stored best was beaten.
TEST(RunScenario, TheWinShowCountsTheScoreAndLandsTheLevelsCoins) {
  for (int best : {0, 100000}) {
    SCOPED_TRACE(best);
    Attempt a(1, false, "2.6 tap start\n3.0 press right\n3.0 press left\n", 1,
              ",\"Money\":40,\"BestScore\":" + std::to_string(best));
    bool played = false, finished = false;
    int32_t shownAtEnd = -1;
    bool newBest = false;
    std::string scoreText;
    // Past the attempt's end, which comes as soon as the win screen shows: the show plays on after it.
    for (int frame = 0; frame < 60 * 60 && !finished; ++frame) {
      a.session->Step();
      if (a.session->engine().activeScene()->name() != "Game") continue;
      engine::GameObject* screens = a.scene().Find("GameplayScreens");
      auto* show = screens ? screens->GetComponent<WinCelebration>() : nullptr;
      if (!show) continue;
      if (show->Playing()) played = true;
      if (played && !show->Playing() && !finished) {
        finished = true;
        newBest = show->NewBest();
        shownAtEnd = screens->FindDescendant("WinPanel/Safe/Coins")->GetComponent<CoinCounter>()->Shown();
        scoreText =
            screens->FindDescendant("WinPanel/Safe/Card/ScoreLabel")->GetComponent<engine::Text>()->text();
      }
    }
    ASSERT_TRUE(finished) << "the show never played to its end";
    EXPECT_EQ(newBest, best == 0);
    EXPECT_EQ(shownAtEnd, 40 + BrenvoLibs::Config::CoinBonusEachLevel)
        << "the balance with the level's coins landed";
    EXPECT_EQ(scoreText, Brenvo::BrenvoUtils::IntToString(a.attempt().score))
        << "the count ends on the score";
  }
}
