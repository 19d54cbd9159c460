// Every attempt ends, fairly: whole sessions played headless in process against the faults a player met —
// letting go before the finish, a revive with fingers up or down, a long look at the menu, the win
// screen's figures, a failed video, two fingers on NEXT LEVEL, a revive abandoned during its video — and
// the random player ("monkey") over seeds 1-5 and levels 1-12, whose every run must end within 3 minutes.
#include "app/session.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/config.h"
#include "game/core/const.h"
#include "game/core/controls.h"
#include "game/core/run_log.h"
#include "game/services/ads_manager.h"
#include "game/shop/wallet.h"

#include "tests/game/services/local_server.h"
#include "tests/scenario/headless_session.h"
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using BrenvoLibs::Config;

struct Play : HeadlessSession {
  Play(int level, const std::string& script, uint64_t seed = 1, int32_t bestScore = 0)
      : HeadlessSession(level, "\"BestScore\":" + std::to_string(bestScore)) {
    options.seed = seed;
    options.levels = 3;
    if (!script.empty()) Script(script);
  }
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    const double until = now() + seconds;
    while (now() < until) {
      session->Step();
      if (done()) return true;
    }
    return false;
  }
  void StepFor(double seconds) {
    StepUntil([] { return false; }, seconds);
  }
  std::vector<RunEvent> Events(RunEventType type, std::string_view text = {}) const {
    std::vector<RunEvent> out;
    for (const RunEvent& e : session->log().events())
      if (e.type == type && (text.empty() || e.text == text)) out.push_back(e);
    return out;
  }
  bool Seen(RunEventType type, std::string_view text = {}) const { return !Events(type, text).empty(); }
  // A finger of the test's own on a half of the screen (lane 0 right, 1 left).
  void Finger(int lane, bool down) {
    engine::Input& in = eng().input();
    const glm::vec2 at((lane == 0 ? 0.75f : 0.25f) * static_cast<float>(in.width()),
                       0.6f * static_cast<float>(in.height()));
    if (down)
      in.PointerDown({kTestDevice, lane + 1}, engine::PointerButton::Left, at);
    else
      in.PointerUp({kTestDevice, lane + 1}, at);
  }
  ControlRegistry::TapResult Tap(const char* control) {
    return scene().container().Resolve<ControlRegistry>()->Tap(control);
  }
  // Level 4, seed 1, both knives held from TAP TO PLAY: a knife breaks on metal (at about 32 s).
  bool PlayToTheLoseScreen() {
    if (!Init() || !StepUntil([&] { return Seen(RunEventType::RunStarted); }, 5)) return false;
    Finger(0, true);
    Finger(1, true);
    return StepUntil([&] { return Seen(RunEventType::Screen, "lose"); }, 60);
  }
  static constexpr int64_t kTestDevice = 91;
  std::string Label(const char* name) {
    engine::GameObject* o = scene().Find(name);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "";
  }
};

// Both knives held from 4 s; what follows is the case's own.
const std::string kHoldFrom4 = "2.5 tap start\n4 press right\n4 press left\n";

TEST(EveryAttemptEnds, LettingGoBeforeTheFinishStillWinsOnceWithTheUsualTimings) {
  // Level 1, seed 1: the goal fills at 12.2 s; both knives let go at 12.3 s and never pressed again.
  Play p(1, kHoldFrom4 + "12.3 release right\n12.3 release left\n");
  ASSERT_TRUE(p.Init());
  ASSERT_TRUE(p.StepUntil([&] { return p.Seen(RunEventType::Screen, "win"); }, 120))
      << "the attempt never ended";
  const auto finish = p.Events(RunEventType::Finish), over = p.Events(RunEventType::GameOver);
  ASSERT_EQ(finish.size(), 1u);
  ASSERT_EQ(over.size(), 1u) << "exactly one win";
  EXPECT_EQ(over[0].a, 1);
  EXPECT_NEAR(over[0].t - finish[0].t, 0.3, 0.02);
  EXPECT_NEAR(p.Events(RunEventType::Screen, "win")[0].t - over[0].t, 1.0, 0.02);
  EXPECT_GT(finish[0].t, 12.3) << "reached with both knives raised";
}

TEST(EveryAttemptEnds, AReviveChopsOnlyWhileAFingerHoldsItAndBringsThePlayMusicBack) {
  struct Case {
    const char* what;
    bool rightCuts, leftCuts;  // the right finger stays down after the break in the second case
  };
  for (const Case c :
       {Case{"fingers up", false, false}, Case{"right finger down through the video", true, false}}) {
    SCOPED_TRACE(c.what);
    Play p(4, "2.5 tap start\n");
    ASSERT_TRUE(p.PlayToTheLoseScreen());
    p.Finger(1, false);
    if (!c.rightCuts) p.Finger(0, false);
    p.StepFor(0.6);
    ASSERT_EQ(p.Tap("revive"), ControlRegistry::TapResult::Done);
    ASSERT_TRUE(p.StepUntil([&] { return p.Seen(RunEventType::Revive); }, 20));
    const double revivedAt = p.now();
    const SoundManager& sound = *p.eng().container().Resolve<SoundManager>();
    ASSERT_TRUE(sound.musicSource->clip());
    EXPECT_EQ(sound.musicSource->clip()->name(), "music_play") << "not the game-over music";
    p.StepFor(3);
    int cuts[2] = {0, 0};
    for (const RunEvent& e : p.Events(RunEventType::Cut))
      if (e.t > revivedAt) ++cuts[e.a];
    EXPECT_EQ(cuts[0] > 0, c.rightCuts) << cuts[0] << " pieces cut by the right knife";
    EXPECT_EQ(cuts[1] > 0, c.leftCuts) << cuts[1] << " pieces cut by the left knife";
    for (const RunEvent& e : p.Events(RunEventType::Break))
      EXPECT_TRUE(e.t < revivedAt || e.t > revivedAt + 1) << "broken again at once, at " << e.t;
  }
}

TEST(EveryAttemptEnds, NoObstacleMeetsAKnifeInTheFirstMomentsHoweverLongTheMenuWasOpen) {
  for (double menu : {2.1, 3.0, 30.0}) {
    SCOPED_TRACE(menu);
    const std::string at = std::to_string(menu), down = std::to_string(menu + 0.05);
    std::string script = at;
    script.append(" tap start\n").append(down).append(" press right\n").append(down).append(" press left\n");
    Play p(4, script);
    ASSERT_TRUE(p.Init());
    ASSERT_TRUE(p.StepUntil([&] { return p.Seen(RunEventType::RunStarted); }, menu + 1));
    const double started = p.Events(RunEventType::RunStarted)[0].t;
    p.StepUntil([&] { return p.Seen(RunEventType::Break) || p.Seen(RunEventType::Hit); }, 20);
    for (RunEventType type : {RunEventType::Break, RunEventType::Hit})
      for (const RunEvent& e : p.Events(type)) EXPECT_GE(e.t - started, 1.5);
  }
}

TEST(EveryAttemptEnds, TheWinScreenShowsTheRecordAndPaysWhatItPromises) {
  servicetest::LocalServer server;
  server.Routes().Get("/tuning.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"CoinBonusEachLevel": 45})", "application/json");
  });
  server.Start();
  // Level 1, seed 1, held from 4 s: 432 points; the stored best was 400. NEXT LEVEL twice in one frame.
  Play p(1, kHoldFrom4 + "22 tap next_level\n22 tap next_level\n", 1, 400);
  p.options.remoteConfigUrl = server.Url("/tuning.json");
  ASSERT_TRUE(p.Init());
  ASSERT_TRUE(p.StepUntil([&] { return p.Seen(RunEventType::Screen, "win"); }, 60));
  ASSERT_EQ(Config::CoinBonusEachLevel, 45) << "the served value";
  EXPECT_EQ(p.Label("ScoreLabel"), "432");
  EXPECT_EQ(p.Label("BestLabel"), "NEW BEST 432");
  EXPECT_EQ(p.Label("MoneyLabel"), "+45");
  engine::GameObject* claim = p.scene().Find("ClaimExtraButton");
  ASSERT_NE(claim, nullptr);
  auto* caption = claim->FindChild("Caption")->GetComponent<engine::Text>();
  EXPECT_EQ(caption->text(), "CLAIM +" + std::to_string(Wallet::kClaimExtra));
  const int won = p.eng().sceneLoads();  // the next scene may take this one's address: count loads
  ASSERT_TRUE(p.StepUntil([&] { return p.eng().sceneLoads() != won; }, 5));
  EXPECT_EQ(p.eng().prefs().GetInt(Keys::Money, -1), 45) << "paid once, what the screen said";
  Config::ResetDefaults();
}

TEST(EveryAttemptEnds, AFailedShowIsFollowedByAnotherVideo) {
  Play p(4, "2.5 tap start\n");
  p.options.adsSettings = "viewer=fail_show";
  ASSERT_TRUE(p.PlayToTheLoseScreen());
  auto* ads = p.eng().container().Resolve<Brenvo::AdsManager>();
  ASSERT_EQ(p.Tap("revive"), ControlRegistry::TapResult::Done);
  ASSERT_TRUE(p.StepUntil([&] { return p.Seen(RunEventType::Ad, "rewarded failed to show"); }, 2));
  EXPECT_FALSE(ads->RewardAdAvailable());
  EXPECT_TRUE(p.StepUntil([&] { return ads->RewardAdAvailable(); }, 10))
      << "a new video after the retry wait";
}

TEST(EveryAttemptEnds, AReviveAbandonedDuringItsVideoDoesNotReviveTheNextAttempt) {
  engine::LogCapture log;
  Play p(4, "2.5 tap start\n");
  ASSERT_TRUE(p.PlayToTheLoseScreen());
  p.Finger(0, false);
  p.Finger(1, false);
  ASSERT_EQ(p.Tap("revive"), ControlRegistry::TapResult::Done);
  p.StepFor(1);  // the video takes 5 s: NO THANKS while it plays starts the next attempt
  ASSERT_EQ(p.Tap("lose_next"), ControlRegistry::TapResult::Done);
  p.StepFor(10);
  ASSERT_EQ(p.session->log().attempts().size(), 2u);
  EXPECT_EQ(p.session->log().attempts()[1].revives, 0);
  EXPECT_FALSE(p.Seen(RunEventType::Revive));
  EXPECT_TRUE(p.Seen(RunEventType::Ad, "reward dropped"));
  EXPECT_TRUE(log.Contains("gg: reward Continue dropped: the attempt that asked for it has ended"));
}

// The random player over seeds 1-5 and levels 1-12, three attempts each: every stretch of running (from
// TAP TO PLAY or a revive) ends in a game over within 3 minutes of simulated time.
// Longer form: twinchop --headless --monkey --seed N --levels 50 on a data folder of that level.
TEST(EveryAttemptEnds, TheRandomPlayerNeverRunsLongerThanThreeMinutes) {
  constexpr double kLongest = 180;
  double worst = 0;
  for (uint64_t seed = 1; seed <= 5; ++seed)
    for (int level = 1; level <= 12; ++level) {
      Play p(level, "", seed);
      p.options.bot = p.options.monkey = true;
      ASSERT_TRUE(p.Init());
      p.StepUntil([&] { return p.session->Done(); }, 3 * (kLongest + 60));
      double since = -1;
      for (const RunEvent& e : p.session->log().events()) {
        if (e.type == RunEventType::RunStarted || e.type == RunEventType::Revive) since = e.t;
        if (e.type == RunEventType::SceneLoaded) since = -1;  // left from an end screen: not running
        if (e.type == RunEventType::GameOver && since >= 0) {
          worst = std::max(worst, e.t - since);
          since = -1;
        }
      }
      if (since >= 0) worst = std::max(worst, p.now() - since);
      EXPECT_LE(worst, kLongest) << "seed " << seed << " level " << level;
      EXPECT_TRUE(p.session->Done()) << "seed " << seed << " level " << level << ": the attempts did not end";
    }
  RecordProperty("longest_run_seconds", std::to_string(worst));
}

}  // namespace
