// Whole sessions played in process the way a player plays them: scripted fingers and taps on the named
// controls of the scene, through the end screens, rewarded videos, the wallet and the stored progress.
#include "app/session.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/selectable.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/core/game_data.h"
#include "game/core/game_layout.h"
#include "game/core/run_log.h"
#include "game/level/speed_helper.h"
#include "game/run/player.h"
#include "game/scoring/score_manager.h"
#include "game/shop/wallet.h"

#include "tests/scenario/headless_session.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using BrenvoLibs::Config;
using Tap = ControlRegistry::TapResult;

// Starts the run and holds both knives down: on a level with metal the first metal breaks a knife, on
// level 1 (fruit only) both knives chop through to the finish.
constexpr const char* kHoldBoth = "2.2 tap start\n2.3 press right\n2.3 press left\n";

struct SessionRun : HeadlessSession {
  int levelGoal = -1;  // >= 0: LevelGoal for every Game scene, set before its first frame
  int seenLoads = 0;   // the engine's scene loads when the last Game scene was counted
  int gameScenes = 0;

  explicit SessionRun(int level, const std::string& prefsValues = {}) : HeadlessSession(level, prefsValues) {
    options.levels = 5;  // attempts are recorded up to here; the tests end sessions themselves
  }

  engine::PreferenceStore& prefs() { return eng().prefs(); }
  ControlRegistry& controls() { return *scene().container().Resolve<ControlRegistry>(); }
  Tap TapControl(const char* name) { return controls().Tap(name); }
  engine::Selectable& control(const char* name) {
    engine::Selectable* c = controls().Find(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  Player& knife(bool main) {
    return *scene()
                .Find(std::string(main ? GameLayout::kMainKnifeName : GameLayout::kSecondKnifeName))
                ->GetComponent<Player>();
  }
  Wallet& wallet() { return *scene().container().Resolve<Wallet>(); }

  // One frame; a Game scene that has just been loaded gets the test's goal before its first frame. A new
  // scene is told by the engine's count of loads: it may take the address the one before it had.
  void Step() {
    session->Step();
    engine::Scene* s = eng().activeScene();
    if (s && eng().sceneLoads() != seenLoads && s->name() == Const::SceneGame) {
      seenLoads = eng().sceneLoads();
      ++gameScenes;
      if (levelGoal >= 0) Config::LevelGoal = levelGoal;
    }
  }
  // Steps until `done` holds (true) or `seconds` more have passed (false).
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double until = now() + seconds;
    while (now() < until) {
      Step();
      if (done()) return true;
    }
    return false;
  }
  size_t Count(RunEventType type, std::string_view text = {}) const {
    size_t n = 0;
    for (const RunEvent& e : session->log().events())
      if (e.type == type && (text.empty() || e.text == text)) ++n;
    return n;
  }
  bool StepUntilEvent(RunEventType type, std::string_view text, size_t count, double seconds) {
    return StepUntil([&] { return Count(type, text) >= count; }, seconds);
  }
  const RunEvent* Last(RunEventType type) const {
    const auto& ev = session->log().events();
    for (auto it = ev.rbegin(); it != ev.rend(); ++it)
      if (it->type == type) return &*it;
    return nullptr;
  }
  // A finger of the test's own lifted and put down again on a lane (0 right, 1 left).
  void Repress(int lane) {
    engine::Input& in = eng().input();
    glm::vec2 at((lane == 0 ? 0.75f : 0.25f) * static_cast<float>(in.width()),
                 0.6f * static_cast<float>(in.height()));
    in.PointerUp({78, lane + 1}, at);  // the script's finger
    Step();
    in.PointerDown({91, lane + 1}, engine::PointerButton::Left, at);
  }
};

bool Alive(Player& p) {
  return p.anim->GetBool(Const::AnimBoolAlive);
}
bool WholeModel(Player& p) {
  Knife* k = p.gameObject().GetComponentInChildren<Knife>();
  return k && k->whole->activeSelf() && !k->temporalBroken.get();
}
bool Shown(SessionRun& run, const char* panel) {
  return run.scene().Find(panel)->activeInHierarchy();
}
std::string Gameplay(SessionRun& run) {
  return run.scene().Find("GameplayScreens")->GetComponent<engine::Animator>()->CurrentStateName();
}
size_t CutsSince(const SessionRun& run, double since, int lane) {
  size_t n = 0;
  for (const RunEvent& e : run.session->log().events())
    if (e.type == RunEventType::Cut && e.t >= since && e.a == lane) ++n;
  return n;
}
int32_t StoredInt(const std::string& dir, std::string_view key, int32_t fallback) {
  engine::PreferenceStore store(dir);
  store.Load();
  return store.GetInt(key, fallback);
}
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SessionScenario, LoseReviveByVideoLoseAgainThenReplayTheLevel) {
  SessionRun run(
      4);  // the first metal on the left lane breaks the second knife (the start is clear of obstacles)
  run.options.adsSettings = "fill=1,latency=0.5,viewer=watch,duration=1";
  run.Script(kHoldBoth);
  ASSERT_TRUE(run.Init());
  ASSERT_TRUE(run.StepUntilEvent(RunEventType::Screen, "lose", 1, 60));
  engine::Scene* attempt = &run.scene();
  Player& main = run.knife(true);
  Player& second = run.knife(false);
  EXPECT_FALSE(Alive(main));
  EXPECT_FALSE(Alive(second));
  EXPECT_EQ(SpeedHelper::Speed(), 0.0f);
  const float expected = second.LastSpeed() != 0 ? second.LastSpeed() : Config::MinSpeed;
  // The second knife revives last, so its saved speed wins over the main knife's.
  EXPECT_NE(expected, main.LastSpeed() != 0 ? main.LastSpeed() : Config::MinSpeed)
      << "the case must tell them apart";

  ASSERT_EQ(run.TapControl("revive"), Tap::Done);
  EXPECT_FALSE(run.control("revive").IsInteractable()) << "one press disables the offer";
  ASSERT_TRUE(run.StepUntilEvent(RunEventType::Revive, {}, 1, 5));
  EXPECT_EQ(&run.scene(), attempt) << "a revive goes on in the same attempt";
  EXPECT_TRUE(Alive(main));
  EXPECT_TRUE(Alive(second));
  EXPECT_FLOAT_EQ(SpeedHelper::Speed(), expected);
  EXPECT_TRUE(run.scene().Find("TouchControls")->activeInHierarchy());

  // Fingers lifted and put down again once the lose screen has faded: both knives chop fruit again.
  ASSERT_TRUE(run.StepUntil([&] { return !Shown(run, "LosePanel"); }, 2));
  EXPECT_TRUE(WholeModel(main));
  EXPECT_TRUE(WholeModel(second)) << "the broken knife's model is whole again";
  const double revivedAt = run.now();
  run.Repress(0);
  run.Repress(1);

  // Held on, the next metal breaks a knife: a fresh lose sequence with its lose screen.
  ASSERT_TRUE(run.StepUntilEvent(RunEventType::Screen, "lose", 2, 60));
  EXPECT_GT(CutsSince(run, revivedAt, 0), 0u) << "the main knife's blade cuts after the revive";
  EXPECT_GT(CutsSince(run, revivedAt, 1), 0u) << "the second knife's blade cuts after the revive";
  EXPECT_EQ(run.Count(RunEventType::Break), 2u);
  EXPECT_EQ(run.Count(RunEventType::GameOver), 2u);
  EXPECT_FALSE(Alive(main));
  EXPECT_FALSE(Alive(second));
  run.StepUntil([] { return false; }, 0.5);  // the screen slides in; the next video has loaded meanwhile
  EXPECT_EQ(Gameplay(run), "Lost");
  EXPECT_TRUE(Shown(run, "LosePanel"));
  EXPECT_TRUE(run.control("revive").isActiveAndEnabled());
  EXPECT_TRUE(run.control("revive").IsInteractable()) << "the offer is set again from the ready video";

  ASSERT_EQ(run.TapControl("lose_next"), Tap::Done);
  ASSERT_TRUE(run.StepUntil([&] { return run.gameScenes == 2; }, 1));
  EXPECT_EQ(GameData::Level(), 4) << "a lost level is played again";
  EXPECT_EQ(run.session->log().attempts().back().level, 4);
  EXPECT_EQ(run.prefs().GetInt(Keys::Level, 0), 4);
}

TEST(SessionScenario, WinStoresTheLevelAtOnePointThreeSecondsAndNextLevelPaysThirty) {
  SessionRun run(1, R"("Money":7)");
  run.levelGoal = 0;  // a goal of 20
  run.Script(kHoldBoth);
  ASSERT_TRUE(run.Init());
  double finishAt = -1, lastAtOne = -1, firstAtTwo = -1, winScreenAt = -1;
  ASSERT_TRUE(run.StepUntil(
      [&] {
        if (finishAt < 0 && run.Count(RunEventType::Finish) > 0) finishAt = run.Last(RunEventType::Finish)->t;
        if (winScreenAt < 0 && run.Count(RunEventType::Screen, "win") > 0) winScreenAt = run.now();
        const int32_t stored = run.prefs().GetInt(Keys::Level, 0);
        if (stored == 1) lastAtOne = run.now();
        if (stored == 2 && firstAtTwo < 0) firstAtTwo = run.now();
        return firstAtTwo >= 0;
      },
      60));
  ASSERT_GE(finishAt, 0);
  const double frame = 1.0 / 60;
  EXPECT_NEAR(firstAtTwo - finishAt, 1.3, frame + 1e-6);
  EXPECT_LT(lastAtOne, finishAt + 1.3) << "not stored before";
  EXPECT_NEAR(firstAtTwo - lastAtOne, frame, 1e-6) << "level 1 held until the frame before";
  EXPECT_EQ(winScreenAt, firstAtTwo) << "the win screen comes in the same frame";
  EXPECT_EQ(run.session->log().attempts().back().result, AttemptSummary::Result::Win);

  run.StepUntil([] { return false; }, 0.5);
  EXPECT_EQ(Gameplay(run), "Win");
  EXPECT_TRUE(Shown(run, "WinPanel"));
  EXPECT_EQ(run.wallet().Money(), 7) << "the reward is paid when it is taken";
  ASSERT_EQ(run.TapControl("next_level"), Tap::Done);
  ASSERT_TRUE(run.StepUntil([&] { return run.gameScenes == 2; }, 1));
  EXPECT_EQ(GameData::Level(), 2);
  EXPECT_EQ(run.session->log().attempts().back().level, 2);
  EXPECT_EQ(run.wallet().Money(), 37) << "the level's 30 coins";
  EXPECT_EQ(run.prefs().GetInt(Keys::Money, 0), 37);
}

TEST(SessionScenario, ClaimExtraPaysSixtyAndLoadsTheNextLevel) {
  SessionRun run(1);
  run.levelGoal = 0;
  run.options.adsSettings = "fill=1,latency=0.5,viewer=watch,duration=1";
  run.Script(kHoldBoth);
  ASSERT_TRUE(run.Init());
  ASSERT_TRUE(run.StepUntilEvent(RunEventType::Screen, "win", 1, 60));
  run.StepUntil([] { return false; }, 0.5);
  ASSERT_TRUE(run.control("claim_extra").IsInteractable());
  ASSERT_EQ(run.TapControl("claim_extra"), Tap::Done);
  EXPECT_FALSE(run.control("claim_extra").IsInteractable());
  ASSERT_TRUE(run.StepUntil([&] { return run.gameScenes == 2; }, 5));
  EXPECT_EQ(run.Count(RunEventType::Reward, "ClaimExtra"), 1u);
  EXPECT_EQ(GameData::Level(), 2) << "the controller loaded the next level";
  EXPECT_EQ(run.prefs().GetInt(Keys::Money, 0), 60) << "the old wallet was paid before the scene went";
  EXPECT_EQ(run.wallet().Money(), 60) << "60 and no more: the win screen's 30 was not taken";
}

// The offer follows whether a video is ready when the lose screen opens. With no fill there is none; a
// viewer that fails to show still has a loaded video, so its offer is usable, and the failed showing
// grants nothing. Either way the player can take the level again.
TEST(SessionScenario, ReviveOfferWithoutAWatchedVideoRevivesNothing) {
  struct Case {
    const char* ads;
    bool offerUsable;
  };
  for (Case c :
       {Case{"fill=0,latency=0.5", false}, Case{"fill=1,latency=0.5,viewer=fail_show,duration=1", true}}) {
    SCOPED_TRACE(c.ads);
    SessionRun run(4);
    run.options.adsSettings = c.ads;
    run.Script(kHoldBoth);
    ASSERT_TRUE(run.Init());
    ASSERT_TRUE(run.StepUntilEvent(RunEventType::Screen, "lose", 1, 60));
    run.StepUntil([] { return false; }, 0.5);
    engine::Selectable& revive = run.control("revive");
    EXPECT_TRUE(revive.isActiveAndEnabled()) << "the offer is shown";
    EXPECT_EQ(revive.IsInteractable(), c.offerUsable);
    EXPECT_EQ(run.TapControl("revive"), c.offerUsable ? Tap::Done : Tap::NotInteractable);
    run.StepUntil([] { return false; }, 3);
    EXPECT_EQ(run.Count(RunEventType::Revive), 0u);
    EXPECT_EQ(run.Count(RunEventType::Reward), 0u);
    EXPECT_FALSE(revive.IsInteractable());
    EXPECT_FALSE(Alive(run.knife(true)));
    EXPECT_FALSE(Alive(run.knife(false)));
    EXPECT_EQ(SpeedHelper::Speed(), 0.0f);
    EXPECT_TRUE(Shown(run, "LosePanel"));
    ASSERT_EQ(run.TapControl("lose_next"), Tap::Done);
    ASSERT_TRUE(run.StepUntil([&] { return run.gameScenes == 2; }, 1));
    EXPECT_EQ(GameData::Level(), 4);
  }
}

TEST(SessionScenario, CoinsAreSavedAsTheyComeAndGoingToTheBackgroundWritesTheBestScore) {
  SessionRun run(1, R"("Money":100,"BestScore":3)");
  run.options.adsSettings = "fill=1,latency=0.5,viewer=watch,duration=1";
  ASSERT_TRUE(run.Init());
  ASSERT_TRUE(run.StepUntil(
      [&] { return run.gameScenes == 1 && run.TapControl("shop_knife_open") == Tap::Done; }, 10));
  ASSERT_TRUE(run.StepUntil([&] { return run.TapControl("video") == Tap::Done; }, 3));
  ASSERT_TRUE(run.StepUntilEvent(RunEventType::Reward, "PlusCoin", 1, 5));
  EXPECT_EQ(run.wallet().Money(), 100 + Config::CoinPerReward);
  ASSERT_TRUE(run.StepUntil([&] { return run.TapControl("shop_knife_close") == Tap::Done; }, 3));
  ASSERT_TRUE(run.StepUntil([&] { return run.TapControl("start") == Tap::Done; }, 3));
  run.StepUntil([] { return false; }, 0.2);
  run.Repress(0);
  run.Repress(1);
  ScoreManager& score = *run.scene().container().Resolve<ScoreManager>();
  ASSERT_TRUE(run.StepUntil([&] { return score.Score() > 10; }, 20));
  ASSERT_EQ(run.Count(RunEventType::GameOver), 0u) << "still mid-level";
  // The coins are on disk as they came; the best score waits for the end of the level.
  EXPECT_EQ(StoredInt(run.dir.path, Keys::Money, -1), 100 + Config::CoinPerReward);
  EXPECT_EQ(StoredInt(run.dir.path, Keys::BestScore, -1), 3) << "not written mid-level";

  run.session->EnterBackground();
  EXPECT_EQ(StoredInt(run.dir.path, Keys::Money, -1), 100 + Config::CoinPerReward);
  EXPECT_EQ(StoredInt(run.dir.path, Keys::BestScore, -1), score.Score());
  // The screens of this level still measure the run against the best it set out to beat (a win shows
  // "NEW BEST").
  EXPECT_EQ(GameData::BestScore(), 3);
  run.Step();  // and the run goes on
  EXPECT_EQ(run.Count(RunEventType::GameOver), 0u);
}

TEST(SessionScenario, SameSeedAndOptionsWriteTheSameReport) {
  auto report = [](const std::string& name) {
    SessionRun run(1);
    run.levelGoal = 0;
    run.options.bot = true;
    run.options.levels = 2;
    run.options.seed = 4;
    run.options.adsSettings = "fill=1,latency=0.5,viewer=watch,duration=1";
    run.options.reportFile = run.dir.File(name);
    if (!run.Init()) return std::string();
    run.StepUntil([&] { return run.session->Done(); }, 120);
    std::string error;
    EXPECT_TRUE(run.session->Finish(&error)) << error;
    return ReadFile(run.options.reportFile);
  };
  const std::string a = report("a.json");
  const nlohmann::json j = nlohmann::json::parse(a, nullptr, false);
  ASSERT_TRUE(j.is_object()) << a;
  ASSERT_EQ(j["attempts"].size(), 2u);
  EXPECT_EQ(j["attempts"][0]["result"], "win");
  EXPECT_EQ(j["progress"]["level"], 3);
  EXPECT_EQ(a, report("b.json"));
}

}  // namespace
